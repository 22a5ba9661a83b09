// SPDX-License-Identifier: GPL-3.0-or-later
// The in-place editors of the channel table. The VFO panels and the FM presets dialog use
// them as well. Each remembers the text it was last shown with (m_strSaved): Esc puts it
// back before the edit ends, so leaving with Esc stores what was there before.
//
// Used on their own (not inside the table), Enter and Esc hand the keyboard focus to the
// owner widget, or to the parent when there is none; losing the focus is what commits.
#pragma once

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QRect>
#include <QString>

namespace tavrik::gui {

// Frequency texts: digits and at most one '.', 9 characters.
class CFreqEdit : public QLineEdit {
    Q_OBJECT
  public:
    static constexpr int kTextLimit = 9;
    explicit CFreqEdit(QWidget* parent = nullptr);

    // Places the editor on rect (parent coordinates), shows and enables it, gives it the
    // text (all selected), remembers the text and takes the keyboard focus.
    void ShowOverCell(const QRect& rect, const QString& text);
    // The text part of ShowOverCell alone.
    void SetCellText(const QString& text);
    // Disables, then hides: an editor holding the focus loses it and commits first.
    void HideEditor();
    void RestoreSaved();
    void SetOwner(QWidget* owner) { m_owner = owner; }
    const QString& SavedText() const { return m_strSaved; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QString m_strSaved;
    QPointer<QWidget> m_owner;
};

// Channel names: 4 characters of the name alphabet (either case).
class CNameEdit : public QLineEdit {
    Q_OBJECT
  public:
    static constexpr int kTextLimit = 4;
    explicit CNameEdit(QWidget* parent = nullptr);

    void ShowOverCell(const QRect& rect, const QString& text);
    void SetCellText(const QString& text);
    void HideEditor();
    void RestoreSaved();
    void SetOwner(QWidget* owner) { m_owner = owner; }
    const QString& SavedText() const { return m_strSaved; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QString m_strSaved;
    QPointer<QWidget> m_owner;
};

// A list in a cell: the tones (filled by FillToneList) or a short choice the caller fills
// (bandwidth, power, an FM frequency).
class CCellCombo : public QComboBox {
    Q_OBJECT
  public:
    explicit CCellCombo(QWidget* parent = nullptr);

    void ShowOverCell(const QRect& rect, const QString& text);
    // Selects the first item beginning with text (case-insensitive) and remembers the text.
    void SetCellText(const QString& text);
    void HideEditor();
    // Esc: selects the first item that begins with the remembered text.
    void RestoreSaved();
    void SetOwner(QWidget* owner) { m_owner = owner; }
    const QString& SavedText() const { return m_strSaved; }
    void hidePopup() override;

  signals:
    // The drop-down list closed, with or without a pick.
    void PopupHidden();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QString m_strSaved;
    QPointer<QWidget> m_owner;
};

// Index of the first item of list that begins with text, case-insensitive; -1 when none.
int FindItemStartingWith(const QComboBox* list, const QString& text);

// The item that text typed into a list stands for, as a whole: the item that is the text,
// else the first that begins with it (either case; a comma stands for the point, as in a
// frequency). -1 when no item begins with it: a typed "88.6" finds no tone rather than a
// neighbour of it.
int FindTypedItem(const QComboBox* list, const QString& typed);

}  // namespace tavrik::gui

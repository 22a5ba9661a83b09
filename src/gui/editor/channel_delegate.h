// SPDX-License-Identifier: GPL-3.0-or-later
// The channel grid's cells: how they are drawn (the current cell marked so that it stands
// out in any palette) and the in-place editors each column opens, with the keys that commit
// them, move on, cancel or search a dropped-down list.
#pragma once

#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>

class QComboBox;
class QKeyEvent;

namespace tavrik::gui {

class ChannelDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // The editor that is open now, or nullptr, and the cell it edits.
    QWidget* OpenEditor() const { return m_editor; }
    QModelIndex EditedIndex() const { return m_index; }

    // Text typed into the open list: added to what was typed into it before, however long
    // ago, and the item the whole text names is marked in the drop-down (none when no item
    // begins with it). Enter, Tab or Shift+Tab then pick the marked item.
    void TypeIntoList(QComboBox* list, const QString& text) const;

  signals:
    // The editor was committed and closed by a key that also moves the current cell.
    void MoveAfterEdit(int rows, int columns);

  protected:
    bool eventFilter(QObject* object, QEvent* event) override;

  private:
    // The cell as the style would draw it, without the current-cell mark.
    void PaintCell(QPainter* painter, QStyleOptionViewItem& opt) const;
    // Keys in the drop-down of the open list.
    bool PopupKeyEvent(QComboBox* list, QEvent* event);
    // Marks the item named by what was typed into the list, or none.
    void MarkTypedItem(QComboBox* list) const;
    // Picks the marked item of the dropped-down list, commits it and moves on as the key
    // does. Nothing marked: the list stays open and nothing is stored.
    void PickFromPopup(QComboBox* list, const QKeyEvent* key);

    mutable QPointer<QWidget> m_editor;
    mutable QPersistentModelIndex m_index;
    mutable QString m_typed;
};

}  // namespace tavrik::gui

// SPDX-License-Identifier: GPL-3.0-or-later
// The find bar under the channel grid: a channel by its name or its frequency, the next
// or the previous match from the current channel on, wrapping at either end.
#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tavrik::gui {

class ChannelTable;

// Where a search lands: the channel and the column that matched; channel 0 for none.
struct FindResult {
    int channel = 0;
    int column = 0;
    bool wrapped = false;  // passed the last (first) channel to get there
};

// The first channel after (before) fromChannel, in the rows in sight, whose receive or
// transmit frequency begins with the text, or whose name holds it (either case). The
// search goes round once and may land on fromChannel itself.
FindResult FindChannel(const ChannelTable& table, const QString& text, int fromChannel,
                       bool forward);

class FindBar : public QWidget {
    Q_OBJECT
  public:
    explicit FindBar(ChannelTable& table, QWidget* parent = nullptr);

    // Shown with the search text selected and the keyboard in it.
    void Activate();
    // From the current channel on; the match becomes the current cell. False for none.
    bool FindNext();
    bool FindPrevious();
    // Texts from the current language.
    void Translate();

    QLineEdit* Field() const { return m_text; }
    QLabel* Note() const { return m_note; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    bool Find(bool forward);

    ChannelTable& m_table;
    QLabel* m_label;
    QLineEdit* m_text;
    QPushButton* m_previous;
    QPushButton* m_next;
    QPushButton* m_close;
    QLabel* m_note;
};

}  // namespace tavrik::gui

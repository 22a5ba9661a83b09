// SPDX-License-Identifier: GPL-3.0-or-later
// Whole rows of the channel table dragged to another place: a press on the channel number
// of a selected row starts the drag, a line between the rows shows where the channels will
// land, and the drop hands the target over to the move command.
#pragma once

#include <QObject>
#include <QPoint>
#include <functional>

class QDragMoveEvent;
class QDropEvent;
class QMimeData;
class QMouseEvent;
class QWidget;

namespace tavrik::gui {

class ChannelTable;

// The MIME type of dragged rows: the channel numbers, for a drop on the same table only.
inline constexpr const char* kRowDragMimeType = "application/x-tavrik-channel-rows";

class RowDrag : public QObject {
    Q_OBJECT
  public:
    // move(before): the selected rows go in front of channel `before` (100: after the last).
    RowDrag(ChannelTable& table, std::function<void(int before)> move);

    // The channel in front of which a drop at this viewport position lands.
    int DropTarget(const QPoint& viewportPos) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The viewport's events, one handler each; true when the event is taken.
    bool Pressed(const QMouseEvent& e);
    bool Moved(const QMouseEvent& e);
    bool Released(const QMouseEvent& e);
    bool DraggedOver(QDragMoveEvent& e);
    bool Dropped(QDropEvent& e);

    bool IsOwnDrag(const QMimeData* mime) const;
    void ShowDropLine(int before);
    void StartDrag();

    ChannelTable& m_table;
    // Kept apart from the table: the viewport's last events come while the table is being
    // destroyed, when asking the table for its viewport is no longer allowed.
    QObject* m_viewport;
    std::function<void(int)> m_move;
    QWidget* m_line;
    QPoint m_pressPos;
    bool m_armed = false;
    bool m_replaying = false;  // the held-back press going to the table
};

}  // namespace tavrik::gui

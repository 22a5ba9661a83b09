// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/row_drag.h"

#include <QApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "editor/channel_model.h"
#include "editor/channel_table.h"
#include "image/layout.h"

namespace tavrik::gui {
namespace {

constexpr int kLastChannel = kChannelCount;

// The drop line, filled in the palette's highlight and following palette changes. Painted
// rather than styled: a style sheet on any widget brings in Qt's style-sheet machinery for
// the whole program, which a start would pay for a line that shows only while dragging.
class DropLine : public QWidget {
  public:
    using QWidget::QWidget;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), palette().color(QPalette::Highlight));
    }
};

}  // namespace

RowDrag::RowDrag(ChannelTable& table, std::function<void(int before)> move)
    : QObject(&table), m_table(table), m_viewport(table.viewport()), m_move(std::move(move)) {
    m_line = new DropLine(table.viewport());
    m_line->hide();
    table.viewport()->setAcceptDrops(true);
    table.viewport()->installEventFilter(this);
}

bool RowDrag::IsOwnDrag(const QMimeData* mime) const {
    return mime != nullptr && mime->hasFormat(QString::fromLatin1(kRowDragMimeType)) &&
           mime->data(QString::fromLatin1(kRowDragMimeType)).toULongLong() ==
               reinterpret_cast<quintptr>(&m_table);
}

int RowDrag::DropTarget(const QPoint& viewportPos) const {
    const int row = m_table.rowAt(viewportPos.y());
    if (row < 0) {
        // Below the last row: after the last channel; above the first: before the first.
        return viewportPos.y() < 0 ? 1 : kLastChannel + 1;
    }
    const int channel = ChannelModel::ChannelOfRow(row);
    const int middle = m_table.rowViewportPosition(row) + m_table.rowHeight(row) / 2;
    return viewportPos.y() < middle ? channel : channel + 1;
}

void RowDrag::ShowDropLine(int before) {
    int y = 0;
    if (before > kLastChannel) {
        int last = m_table.model()->rowCount() - 1;
        while (last > 0 && m_table.isRowHidden(last)) {
            --last;
        }
        y = m_table.rowViewportPosition(last) + m_table.rowHeight(last);
    } else {
        int row = before - 1;
        while (row < m_table.model()->rowCount() - 1 && m_table.isRowHidden(row)) {
            ++row;
        }
        y = m_table.rowViewportPosition(row);
    }
    m_line->setGeometry(0, std::max(0, y - 1), m_table.viewport()->width(), 2);
    m_line->show();
    m_line->raise();
}

void RowDrag::StartDrag() {
    auto* mime = new QMimeData;
    mime->setData(
        QString::fromLatin1(kRowDragMimeType),
        QByteArray::number(static_cast<qulonglong>(reinterpret_cast<quintptr>(&m_table))));
    auto* drag = new QDrag(m_table.viewport());
    drag->setMimeData(mime);
    drag->exec(Qt::MoveAction);
    m_line->hide();
}

bool RowDrag::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_viewport) {
        return false;
    }
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            return Pressed(*static_cast<QMouseEvent*>(event));
        case QEvent::MouseMove:
            return Moved(*static_cast<QMouseEvent*>(event));
        case QEvent::MouseButtonRelease:
            return Released(*static_cast<QMouseEvent*>(event));
        case QEvent::DragEnter:
        case QEvent::DragMove:
            return DraggedOver(*static_cast<QDragMoveEvent*>(event));
        case QEvent::DragLeave:
            m_line->hide();
            return false;
        case QEvent::Drop:
            return Dropped(*static_cast<QDropEvent*>(event));
        default:
            return false;
    }
}

bool RowDrag::Pressed(const QMouseEvent& e) {
    const QModelIndex index = m_table.indexAt(e.position().toPoint());
    m_armed = false;
    if (m_replaying || e.button() != Qt::LeftButton || e.modifiers() != Qt::NoModifier ||
        !index.isValid() || index.column() != ChannelModel::kNumber || m_table.IsEditing()) {
        return false;
    }
    // Only a press on a row that is already selected drags; the first press selects.
    // The row is in sight (indexAt found it), so it is one of the rows the move takes.
    if (!m_table.selectionModel()->isRowSelected(index.row(), QModelIndex())) {
        return false;
    }
    m_armed = true;
    m_pressPos = e.position().toPoint();
    return true;  // the selection stays for the drag
}

bool RowDrag::Moved(const QMouseEvent& e) {
    if (!m_armed) {
        return false;
    }
    if ((e.position().toPoint() - m_pressPos).manhattanLength() >=
        QApplication::startDragDistance()) {
        m_armed = false;
        StartDrag();
    }
    return true;
}

bool RowDrag::Released(const QMouseEvent& e) {
    if (!m_armed) {
        return false;
    }
    // A click without a drag: the press held back is given to the table now, so that the
    // click selects and sets the anchor for Shift+click as it always does.
    m_armed = false;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(m_pressPos),
                      m_table.viewport()->mapToGlobal(QPointF(m_pressPos)), Qt::LeftButton,
                      Qt::LeftButton, e.modifiers());
    m_replaying = true;
    QApplication::sendEvent(m_table.viewport(), &press);
    m_replaying = false;
    // The table keeps a selection that a press landed in (a drag might follow); the click
    // ends that chance, so the row is now selected alone.
    const QModelIndex pressed = m_table.indexAt(m_pressPos);
    if (pressed.isValid() && e.modifiers() == Qt::NoModifier) {
        m_table.selectionModel()->select(
            pressed, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    return false;
}

bool RowDrag::DraggedOver(QDragMoveEvent& e) {
    if (!IsOwnDrag(e.mimeData())) {
        return false;
    }
    e.setDropAction(Qt::MoveAction);
    e.accept();
    ShowDropLine(DropTarget(e.position().toPoint()));
    return true;
}

bool RowDrag::Dropped(QDropEvent& e) {
    m_line->hide();
    if (!IsOwnDrag(e.mimeData())) {
        return false;
    }
    e.setDropAction(Qt::MoveAction);
    e.accept();
    m_move(DropTarget(e.position().toPoint()));
    return true;
}

}  // namespace tavrik::gui

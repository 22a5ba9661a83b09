// SPDX-License-Identifier: GPL-3.0-or-later
// The channel grid's keys as in a spreadsheet: typing opens the current cell, Enter and F2
// open it, Delete empties the selection, and the moves after a commit.
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>

#include "editor/channel_model.h"
#include "editor/channel_table.h"
#include "editor/grid_keys.h"

namespace tavrik::gui {

using namespace grid_keys;

void ChannelTable::keyboardSearch(const QString&) {
    // The view's type-ahead search would make the row whose text begins with the typed
    // characters current, so that the digits of a frequency meant for one channel end up
    // in another. Typed characters leave the current cell where it is.
}

void ChannelTable::keyPressEvent(QKeyEvent* event) {
    if (state() == EditingState) {
        QTableView::keyPressEvent(event);
        return;
    }
    if ((event->key() == Qt::Key_F10 &&
         (event->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier) ||
        (event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier)) {
        // The two keys of a context menu. Taken here, the Menu key opens it once: the
        // window system's own context menu event follows only a key left unhandled.
        const QPoint at = visualRect(currentIndex()).center();
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, viewport()->mapToGlobal(at));
        contextMenuEvent(&menu);
        event->accept();
        return;
    }
    const QModelIndex current = currentIndex();
    const bool editable = current.isValid() && (current.flags() & Qt::ItemIsEditable);
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (IsEnterKey(event)) {
        if (editable) {
            scrollTo(current);
            edit(current);
        }
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_F2 && modifiers == Qt::NoModifier) {
        // F2 opens the cell with its text selected, as Enter does: what is typed next
        // replaces it, and Home, End or an arrow key puts the caret into it instead.
        if (editable) {
            scrollTo(current);
        }
        if (editable && edit(current, AllEditTriggers, nullptr)) {
            if (auto* line = qobject_cast<QLineEdit*>(OpenEditor())) {
                line->selectAll();
            } else if (auto* list = qobject_cast<QComboBox*>(OpenEditor())) {
                list->showPopup();
            }
        }
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Delete && modifiers == Qt::NoModifier) {
        ClearSelectedCells();
        event->accept();
        return;
    }
    if (EditByTyping(event)) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

bool ChannelTable::EditByTyping(QKeyEvent* event) {
    if (!IsTypedText(event)) {
        return false;
    }
    const QString text = event->text();
    // From here the character is the table's: whatever happens, it never moves the cell.
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !(current.flags() & Qt::ItemIsEditable)) {
        return true;
    }
    scrollTo(current);  // what is typed goes where it is seen
    if (!edit(current, AllEditTriggers, nullptr)) {
        return true;
    }
    if (auto* line = qobject_cast<QLineEdit*>(OpenEditor())) {
        // The character takes the place of the text, through the field's own alphabet; one
        // the field refuses ends the edit again, or the next Enter would store an empty
        // text and clear the channel.
        line->selectAll();
        line->insert(text);
        if (line->text() != text) {
            closeEditor(line, QAbstractItemDelegate::RevertModelCache);
        }
    } else if (auto* list = qobject_cast<QComboBox*>(OpenEditor())) {
        // The list drops down with the item the character names marked; the characters
        // typed after it search on with it. The cell changes only when an item is picked.
        list->showPopup();
        m_delegate->TypeIntoList(list, text);
    }
    return true;
}

QModelIndex ChannelTable::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    QModelIndex next = QTableView::moveCursor(action, modifiers);
    // Home and End go to the first and the last field of a channel, not to its number.
    if (next.isValid() && (action == MoveHome || action == MoveEnd)) {
        next =
            next.siblingAtColumn(action == MoveHome ? ChannelModel::kRxFreq : ChannelModel::kName);
    }
    return next;
}

void ChannelTable::MoveCurrent(int rows, int columns) {
    QModelIndex current = currentIndex();
    if (!current.isValid()) {
        return;
    }
    int column = current.column();
    if (columns != 0) {
        column += columns;
        // Past the last field Tab goes on at the first field of the next channel, and
        // Shift+Tab the other way round.
        if (column > ChannelModel::kName || column < ChannelModel::kRxFreq) {
            rows = columns > 0 ? 1 : -1;
            column = columns > 0 ? ChannelModel::kRxFreq : ChannelModel::kName;
        }
    }
    QModelIndex next = current;
    if (rows != 0) {
        next = QTableView::moveCursor(rows > 0 ? MoveDown : MoveUp, Qt::NoModifier);
        if (next.row() == current.row() && columns != 0) {
            return;  // no channel beyond: stay on the cell
        }
    }
    next = next.siblingAtColumn(column);
    if (next.isValid()) {
        selectionModel()->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect);
        scrollTo(next);
    }
}

}  // namespace tavrik::gui

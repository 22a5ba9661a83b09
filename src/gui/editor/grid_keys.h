// SPDX-License-Identifier: GPL-3.0-or-later
// What the channel grid and its cell delegate both need to know of a key, and the marks
// they leave on an open editor for each other.
#pragma once

#include <QKeyEvent>
#include <QString>

namespace tavrik::gui::grid_keys {

// Set on an editor whose commit goes to every selected channel of its column.
inline constexpr const char* kForSelection = "tavrikForSelection";
// Set on a list whose drop-down closed with a pick.
inline constexpr const char* kPicked = "tavrikPicked";

inline bool IsEnterKey(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

inline bool IsCtrlEnter(const QKeyEvent* event) {
    return IsEnterKey(event) && (event->modifiers() & Qt::ControlModifier);
}

// A printable character typed without Ctrl, Alt or Meta.
inline bool IsTypedText(const QKeyEvent* event) {
    const QString text = event->text();
    return !text.isEmpty() && text.at(0).isPrint() &&
           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// The keys that commit a cell and move on from it.
inline bool IsMovingCommitKey(const QKeyEvent* event) {
    return IsEnterKey(event) || event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
}

// The keys that move the current cell.
inline bool IsCursorKey(int key) {
    switch (key) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            return true;
        default:
            return false;
    }
}

}  // namespace tavrik::gui::grid_keys

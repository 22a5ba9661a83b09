// SPDX-License-Identifier: GPL-3.0-or-later
// A user's pick in a drop-down list: the list's index moves and the list reports the
// activation, as it does when the user chooses an item with the mouse or the keyboard. The
// editors store on that report only, never on a change of the index alone.
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QWheelEvent>

namespace tavrik::gui::test {

inline void Choose(QComboBox* list, int index) {
    list->setCurrentIndex(index);
    emit list->activated(index);
}

// One notch of the mouse wheel over the middle of a widget, towards the next item.
inline void WheelNotch(QWidget* widget) {
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

}  // namespace tavrik::gui::test

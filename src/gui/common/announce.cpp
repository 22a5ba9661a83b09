// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/announce.h"

#include <QAccessible>
#include <QWidget>
#include <QtGlobal>

namespace tavrik::gui {
namespace {

constexpr const char* kAnnouncedProperty = "tavrikAnnounced";

AnnouncementObserver& Observer() {
    static AnnouncementObserver observer;
    return observer;
}

}  // namespace

void Announce(QWidget* source, const QString& text) {
    if (source == nullptr || text.isEmpty()) {
        return;
    }
    source->setProperty(kAnnouncedProperty, text);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QAccessibleAnnouncementEvent event(source, text);
    QAccessible::updateAccessibility(&event);
#else
    // This Qt has no announcement event. A screen reader speaks a change of the focused
    // control's description (each change is reported), so the text becomes that
    // description for a while. Cleared first, so that "Not found" after "Not found" is a
    // change and is spoken again.
    source->setAccessibleDescription(QString());
    source->setAccessibleDescription(text);
#endif
    if (Observer()) {
        Observer()(source, text);
    }
}

void SetAnnouncementObserver(AnnouncementObserver observer) {
    Observer() = std::move(observer);
}

void RestoreDescription(QWidget* source) {
    if (source == nullptr || source->property(kAnnouncedProperty).toString().isEmpty()) {
        return;
    }
    source->setProperty(kAnnouncedProperty, QVariant());
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    // An empty description lets the tool tip describe the control, as before.
    source->setAccessibleDescription(QString());
#endif
}

}  // namespace tavrik::gui

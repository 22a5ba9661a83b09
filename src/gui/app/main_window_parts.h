// SPDX-License-Identifier: GPL-3.0-or-later
// What the main window's source files share among themselves.
#pragma once

#include <QFile>
#include <QObject>
#include <QString>
#include <QVariant>
#include <string>

#include "common/message_box.h"

namespace tavrik::gui::window {

// The command number an item or a tool button stands for.
inline constexpr const char* kCommandProperty = "cmdId";

inline std::string LocalPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

inline int CommandOf(const QObject* object) {
    const QVariant v = object->property(kCommandProperty);
    return v.isValid() ? v.toInt() : 0;
}

inline QString LookupQ(const char* key) {
    return tavrik::gui::Text(key);
}

}  // namespace tavrik::gui::window

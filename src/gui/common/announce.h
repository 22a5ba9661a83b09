// SPDX-License-Identifier: GPL-3.0-or-later
// Telling a screen reader about a change that moves no focus: a search result, a note that
// appears beside the control the user is in.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace tavrik::gui {

// Says text on behalf of source, which should be the control that has the focus (a screen
// reader speaks what concerns it). The same text twice is said twice.
void Announce(QWidget* source, const QString& text);

// Each announcement is also handed to the observer, if one is set (tests, where no screen
// reader listens, see what would have been said); nullptr removes it.
using AnnouncementObserver = std::function<void(QWidget* source, const QString& text)>;
void SetAnnouncementObserver(AnnouncementObserver observer);

// Gives source its own description again (its tool tip) after an announcement.
void RestoreDescription(QWidget* source);

}  // namespace tavrik::gui

// SPDX-License-Identifier: GPL-3.0-or-later
// Whether Chinese texts can be read on this desktop: without a font that has Han glyphs
// every menu, label and cell of a Chinese window is a row of boxes, and a user who cannot
// read it cannot find the way out either. So the note that says what to install is English.
#pragma once

#include <QString>
#include <QStringList>
#include <string>

namespace tavrik::gui {

// True when text holds a character of the Han ideographs (the ones a font must cover).
bool HasHanText(const QString& text);

// True when one of the families has a glyph of its own for each of a few common Han
// characters.
bool FamiliesCoverHan(const QStringList& families);

// FamiliesCoverHan over the families the font database lists for Simplified Chinese.
bool ChineseFontInstalled();

// True when the texts of the language file (its display name, its OK button and its File
// menu) are written with Han characters.
bool LanguageNeedsHan(const std::string& languageFile);

// The English note naming the font packages to install.
QString MissingChineseFontNote();

// True when languageFile needs Han characters and no installed font has them. The font
// check runs only for such a file.
bool ChineseUnreadable(const std::string& languageFile);

// MissingChineseFontNote the first time in a run that it is asked for an unreadable
// language file; empty otherwise. The start-up shows it as its warning.
QString ChineseFontNoteOnce(const std::string& languageFile);

// Tests stand in for the font database with this (nullptr: the real one) and may let the
// warning come again.
using FontCheck = bool (*)();
void SetChineseFontCheck(FontCheck check);
void ResetChineseFontWarning();

}  // namespace tavrik::gui

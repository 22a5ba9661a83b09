// SPDX-License-Identifier: GPL-3.0-or-later
// Small pieces the option panel, the VFO panels and the FM presets dialog share.
#pragma once

#include <QComboBox>
#include <QSignalBlocker>
#include <QString>
#include <QStringList>
#include <string>
#include <vector>

#include "image/tavrik_doc.h"

namespace tavrik::gui::settings {

// Language-file and settings-file list values are read into 30-byte buffers.
constexpr int kListCapacity = 30;

inline QString ToQ(const std::string& s) {
    return QString::fromStdString(s);
}

inline QStringList ToQList(const std::vector<std::string>& items) {
    QStringList list;
    list.reserve(static_cast<int>(items.size()));
    for (const std::string& s : items) {
        list << ToQ(s);
    }
    return list;
}

// Whether the list holds exactly these item texts, in this order. Most refreshes bring the
// items a list already has; refilling it anyway made the list work out its size again,
// every time.
inline bool HoldsItems(const QComboBox* list, const QStringList& items) {
    if (list->count() != items.size()) {
        return false;
    }
    for (int i = 0; i < items.size(); ++i) {
        if (list->itemText(i) != items[i]) {
            return false;
        }
    }
    return true;
}

// Refills a list without reporting the refill as a user's choice. An index outside the
// list leaves it without a selection, as a failed selection does.
inline void FillList(QComboBox* list, const QStringList& items, int selected) {
    const QSignalBlocker block(list);
    if (!HoldsItems(list, items)) {
        list->clear();
        list->addItems(items);
    }
    list->setCurrentIndex(selected >= 0 && selected < list->count() ? selected : -1);
}

inline void SelectQuietly(QComboBox* list, int index) {
    const QSignalBlocker block(list);
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

// A label's text as a screen reader says it: without its mnemonic, whether written inside
// the text ("&Squelch level") or after it ("静噪等级(&U)").
inline QString AccessibleText(QString text) {
    // Plain string handling: a regular expression here would load the regex engine at
    // start-up for this one strip.
    const qsizetype n = text.size();
    if (n >= 4 && text[n - 4] == QLatin1Char('(') && text[n - 3] == QLatin1Char('&') &&
        text[n - 2] != QLatin1Char('&') && text[n - 1] == QLatin1Char(')')) {
        text.chop(4);
    }
    QString plain;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) {
            ++i;  // "&&" is one ampersand; "&x" is x
        }
        plain += text[i];
    }
    return plain;
}

// One user edit: a named undo step around the change, which gets the image to edit, and
// the document marked modified.
template <typename Change>
void EditStep(CTavrikDoc& doc, const StepName& name, Change&& change) {
    CTavrikDoc::StepScope step(doc, name);
    change(step.Image());
    doc.SetModifiedFlag(true);
}

}  // namespace tavrik::gui::settings

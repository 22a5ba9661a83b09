// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/input_guards.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QWheelEvent>
#include <algorithm>

namespace tavrik::gui {
namespace {

// One filter for every guarded list of the program.
class WheelGuard : public QObject {
  public:
    static WheelGuard* Instance() {
        static auto* guard = new WheelGuard;
        return guard;
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Wheel) {
            auto* list = qobject_cast<QComboBox*>(watched);
            if (list != nullptr && !list->hasFocus()) {
                // Ignored and not handled here: the parent (a scrolling form) gets it.
                event->ignore();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

FieldTextValidator::FieldTextValidator(Alphabet alphabet, int limit, QObject* parent)
    : QValidator(parent), m_alphabet(alphabet), m_limit(limit) {}

bool FieldTextValidator::Allowed(QChar c) const {
    const char16_t u = c.unicode();
    const bool digit = u >= '0' && u <= '9';
    if (m_alphabet == Alphabet::Frequency) {
        return digit || u == '.';
    }
    return digit || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == ' ' || u == '-';
}

QValidator::State FieldTextValidator::validate(QString& input, int& pos) const {
    // The part of the input that differs from the text last accepted is what was typed,
    // pasted or dropped; the rest was accepted before and stays as it is.
    const qsizetype shorter = std::min(input.size(), m_previous.size());
    qsizetype prefix = 0;
    while (prefix < shorter && input[prefix] == m_previous[prefix]) {
        ++prefix;
    }
    qsizetype suffix = 0;
    while (suffix < shorter - prefix &&
           input[input.size() - 1 - suffix] == m_previous[m_previous.size() - 1 - suffix]) {
        ++suffix;
    }
    QString head = input.left(prefix);
    QString tail = input.right(suffix);
    QString inserted = input.mid(prefix, input.size() - prefix - suffix);
    const auto clean = [this](const QString& s) {
        return std::all_of(s.begin(), s.end(), [this](QChar c) { return Allowed(c); });
    };
    const auto pointCount = [](const QString& s) { return s.count(QLatin1Char('.')); };
    const bool frequency = m_alphabet == Alphabet::Frequency;
    bool whole = false;
    if (!clean(head) || !clean(tail) || (frequency && pointCount(head + tail) > 1) ||
        head.size() + tail.size() > m_limit) {
        whole = true;
        // Not an insertion into accepted text (a text set as a whole): filter all of it.
        inserted = head + inserted + tail;
        head.clear();
        tail.clear();
    }
    bool point = frequency && pointCount(head + tail) > 0;
    const qsizetype room = m_limit - head.size() - tail.size();
    QString kept;
    for (QChar c : inserted) {
        if (kept.size() >= room) {
            break;
        }
        // A comma typed or pasted into a frequency is its decimal mark (146,525 is
        // 146.525 MHz); dropped, it would make the text a thousand times too high.
        if (frequency && c == QLatin1Char(',')) {
            c = QLatin1Char('.');
        }
        if (!Allowed(c) || (c == QLatin1Char('.') && point)) {
            continue;
        }
        point = point || c == QLatin1Char('.');
        kept += c;
    }
    if (kept.isEmpty() && !inserted.isEmpty() && !whole) {
        // Nothing of it fits (a paste of letters over a selected frequency): the edit is
        // refused whole, so the selection it would replace stays.
        return Invalid;
    }
    if (kept != inserted) {
        input = head + kept + tail;
        pos = static_cast<int>(head.size() + kept.size());
    }
    m_previous = input;
    return Acceptable;
}

namespace {

void Guard(QLineEdit* edit, FieldTextValidator::Alphabet alphabet, int limit) {
    edit->setMaxLength(32767);
    edit->setValidator(new FieldTextValidator(alphabet, limit, edit));
    // A text that was there before the guard goes through it as well.
    const QString text = edit->text();
    edit->clear();
    edit->setText(text);
}

}  // namespace

void GuardFrequencyInput(QLineEdit* edit, int limit) {
    Guard(edit, FieldTextValidator::Alphabet::Frequency, limit);
}

void GuardNameInput(QLineEdit* edit, int limit) {
    Guard(edit, FieldTextValidator::Alphabet::Name, limit);
}

void GuardListWheel(QComboBox* list) {
    list->setFocusPolicy(Qt::StrongFocus);
    list->installEventFilter(WheelGuard::Instance());
}

}  // namespace tavrik::gui

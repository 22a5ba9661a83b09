// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/cell_editors.h"

#include <QKeyEvent>

#include "common/input_guards.h"

namespace tavrik::gui {
namespace {

// Enter and Esc end the edit by giving the focus away; the focus loss commits.
void HandOffFocus(QWidget* editor, QWidget* owner) {
    // The editors keep their owner in a QPointer, so one that has been destroyed arrives here as
    // null and the parent takes the focus instead.
    QWidget* target = owner != nullptr ? owner : editor->parentWidget();
    if (target != nullptr) {
        target->setFocus(Qt::OtherFocusReason);
    } else {
        // A top-level editor has nowhere to send the focus, but must still lose it for the edit to
        // be committed.
        editor->clearFocus();
    }
}

bool IsEnter(const QKeyEvent* e) {
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

template <typename Editor>
void ShowEditorOver(Editor* editor, const QRect& rect, const QString& text) {
    editor->setGeometry(rect);
    // HideEditorNow leaves the editor disabled, and Qt gives no focus to a disabled widget, so
    // this has to precede setFocus.
    editor->setEnabled(true);
    editor->show();
    editor->raise();
    editor->SetCellText(text);
    editor->setFocus(Qt::OtherFocusReason);
}

template <typename Editor>
void HideEditorNow(Editor* editor) {
    editor->setEnabled(false);
    editor->hide();
}

// Returns true when the key ended the edit.
template <typename Editor>
bool HandleEndKeys(Editor* editor, QKeyEvent* e, QWidget* owner) {
    if (e->key() == Qt::Key_Escape) {
        // Restored first because moving the focus commits whatever the editor holds at that
        // moment.
        editor->RestoreSaved();
        HandOffFocus(editor, owner);
        return true;
    }
    if (IsEnter(e)) {
        HandOffFocus(editor, owner);
        return true;
    }
    return false;
}

}  // namespace

// An empty text begins any item, so it finds the first one rather than -1.
int FindItemStartingWith(const QComboBox* list, const QString& text) {
    for (int i = 0; i < list->count(); ++i) {
        if (list->itemText(i).startsWith(text, Qt::CaseInsensitive)) {
            return i;
        }
    }
    return -1;
}

int FindTypedItem(const QComboBox* list, const QString& typed) {
    const QString text = QString(typed).replace(QLatin1Char(','), QLatin1Char('.'));
    // Nothing typed must name nothing; the prefix search below would return the first item.
    if (text.isEmpty()) {
        return -1;
    }
    // The whole list is searched for an exact match first: with "100" before "10", a typed "10"
    // gives index 1, where a prefix search alone would stop at 0.
    for (int i = 0; i < list->count(); ++i) {
        if (list->itemText(i).compare(text, Qt::CaseInsensitive) == 0) {
            return i;
        }
    }
    return FindItemStartingWith(list, text);
}

// ---- CFreqEdit

CFreqEdit::CFreqEdit(QWidget* parent) : QLineEdit(parent) {
    GuardFrequencyInput(this, kTextLimit);
    setAlignment(Qt::AlignCenter);
}

void CFreqEdit::ShowOverCell(const QRect& rect, const QString& text) {
    ShowEditorOver(this, rect, text);
}

void CFreqEdit::SetCellText(const QString& text) {
    // setText also drops the undo history, so undo cannot bring back the text of the cell edited
    // before. Its textChanged goes out while m_strSaved still holds the former text.
    setText(text);
    m_strSaved = text;
    selectAll();
}

void CFreqEdit::HideEditor() {
    HideEditorNow(this);
}

void CFreqEdit::RestoreSaved() {
    setText(m_strSaved);
}

void CFreqEdit::keyPressEvent(QKeyEvent* event) {
    // A key that ended the edit stays away from QLineEdit, whose own Enter handling would emit
    // editingFinished in addition to the focus loss.
    if (!HandleEndKeys(this, event, m_owner)) {
        QLineEdit::keyPressEvent(event);
    }
}

// ---- CNameEdit

CNameEdit::CNameEdit(QWidget* parent) : QLineEdit(parent) {
    GuardNameInput(this, kTextLimit);
    setAlignment(Qt::AlignCenter);
}

void CNameEdit::ShowOverCell(const QRect& rect, const QString& text) {
    ShowEditorOver(this, rect, text);
}

void CNameEdit::SetCellText(const QString& text) {
    setText(text);
    m_strSaved = text;
    selectAll();
}

void CNameEdit::HideEditor() {
    HideEditorNow(this);
}

void CNameEdit::RestoreSaved() {
    setText(m_strSaved);
}

void CNameEdit::keyPressEvent(QKeyEvent* event) {
    if (!HandleEndKeys(this, event, m_owner)) {
        QLineEdit::keyPressEvent(event);
    }
}

// ---- CCellCombo

CCellCombo::CCellCombo(QWidget* parent) : QComboBox(parent) {
    setMaxVisibleItems(20);
    GuardListWheel(this);
}

void CCellCombo::ShowOverCell(const QRect& rect, const QString& text) {
    ShowEditorOver(this, rect, text);
}

void CCellCombo::SetCellText(const QString& text) {
    m_strSaved = text;
    // With no matching item the index becomes -1 and the list shows no selection.
    setCurrentIndex(FindItemStartingWith(this, text));
}

void CCellCombo::HideEditor() {
    HideEditorNow(this);
}

void CCellCombo::RestoreSaved() {
    setCurrentIndex(FindItemStartingWith(this, m_strSaved));
}

void CCellCombo::hidePopup() {
    // The base class closes the list first, so slots of PopupHidden find it already hidden.
    QComboBox::hidePopup();
    emit PopupHidden();
}

void CCellCombo::keyPressEvent(QKeyEvent* event) {
    if (!HandleEndKeys(this, event, m_owner)) {
        QComboBox::keyPressEvent(event);
    }
}

}  // namespace tavrik::gui

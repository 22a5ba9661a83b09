// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/write_questions.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/message_box.h"
#include "common/program_icon.h"
#include "dialogs/compare_dialog.h"
#include "exchange/write_check.h"
#include "i18n/language.h"

namespace tavrik::gui {
namespace {

// A warning box whose safe button is the default and answers Esc and the close box.
bool AskWithSafeDefault(QWidget* parent, const QString& text, const char* objectName,
                        const QString& writeText, const QString& safeText) {
    UseProgramIcon();  // as the other boxes do
    QMessageBox box(QMessageBox::Warning, Text("IDS_PROMPT"), text, QMessageBox::NoButton, parent);
    box.setObjectName(QString::fromLatin1(objectName));
    // Qt would otherwise guess the format, and a text that happens to look like HTML would be
    // rendered instead of shown as written.
    box.setTextFormat(Qt::PlainText);
    QPushButton* write = box.addButton(writeText, QMessageBox::AcceptRole);
    QPushButton* safe = box.addButton(safeText, QMessageBox::RejectRole);
    box.setDefaultButton(safe);
    box.setEscapeButton(safe);
    box.exec();
    // The buttons are custom ones, so the answer is read from the button clicked. Esc and the
    // close box count as the safe button and give false.
    return box.clickedButton() == write;
}

}  // namespace

// True means write. The limits, other-port and model questions all come through here, so they
// share the same two buttons and the same safe default.
bool AskWriteAnyway(QWidget* parent, const QString& text, const char* objectName) {
    return AskWithSafeDefault(parent, text, objectName, Text("IDS_WRITE_ANYWAY", "&Write anyway"),
                              Text("IDS_WRITE_CANCEL", "Cancel"));
}

bool AskAboutLimits(QWidget* parent, const RadioImage& file) {
    const std::vector<LimitFinding> findings = CheckWriteLimits(file);
    // Nothing to ask about counts as consent: the caller goes on without a box. On false it closes
    // the transfer dialog before a run is started.
    if (findings.empty()) {
        return true;
    }
    return AskWriteAnyway(
        parent,
        QString::fromStdString(ErrorText(LimitsError(findings, file, DiffWord))) +
            QStringLiteral("\n\n") + Text("IDS_ASK_WRITE_ANYWAY", "Write the file all the same?"),
        "WriteLimitsQuestion");
}

// With 3 configured and 5 answering, the English text reads "No radio answered on COM3; a radio
// answered on COM5. Write to it?". On true the callers save the answered port as the configured
// one and then go on towards the write, so the order of the two numbers matters.
bool AskAboutOtherPort(QWidget* parent, int configuredPort, int answeredPort) {
    const Error question(
        ErrorCode::NotFound, "IDS_ASK_OTHERPORT",
        "No radio answered on %1; a radio answered on %2. Write to it?",
        {"COM" + std::to_string(configuredPort), "COM" + std::to_string(answeredPort)});
    return AskWriteAnyway(parent, QString::fromStdString(ErrorText(question)),
                          "WriteOtherPortQuestion");
}

// Asked in place of the preview when the comparison finds no difference. True still means write,
// and the default button stops.
bool AskWriteUnchanged(QWidget* parent) {
    return AskWithSafeDefault(
        parent,
        Text("IDS_WRITE_UNCHANGED",
             "The radio already holds what the file holds: writing would change nothing."),
        "WriteUnchangedQuestion", Text("IDS_WRITE_ANYWAY", "&Write anyway"),
        Text("IDS_WRITE_STOP", "&Stop"));
}

// Expects at least one change; the caller sends an empty list to AskWriteUnchanged instead.
// Returns true only when the user accepts.
bool ShowWritePreview(QWidget* parent, const std::vector<Difference>& changes) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("WritePreviewDialog"));
    // Takes away the question mark button that Windows can put in a dialog's title bar.
    dialog.setWindowFlags(dialog.windowFlags() & ~Qt::WindowContextHelpButtonHint);
    dialog.setWindowTitle(Text("IDS_PREVIEW_TITLE", "What the write changes"));

    auto* prompt = new QLabel(
        Text("IDS_PREVIEW_PROMPT",
             "Writing the document changes %1 items on the radio (the radio's value first):")
            .arg(changes.size()),
        &dialog);
    prompt->setWordWrap(true);
    auto* list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("WritePreviewList"));
    list->setAccessibleName(Text("IDS_PREVIEW_TITLE", "What the write changes"));
    // One row for each difference, in the order given, so the rows match the count in the prompt:
    // three changes give "3 items" and three rows.
    for (const Difference& change : changes) {
        list->addItem(QString::fromStdString(DescribeDifference(change, DiffWord)));
    }
    prompt->setBuddy(list);

    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* write =
        buttons->addButton(Text("IDS_PREVIEW_WRITE", "&Write"), QDialogButtonBox::AcceptRole);
    buttons->addButton(Text("IDS_WRITE_CANCEL", "Cancel"), QDialogButtonBox::RejectRole);
    // Enter accepts here, unlike in the warning boxes above, where it picks the safe button.
    write->setDefault(true);
    // The button box only emits signals; without these two connections neither button would close
    // the dialog.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(prompt);
    // The stretch factor gives the list the extra height when the dialog grows.
    layout->addWidget(list, 1);
    layout->addWidget(buttons);
    dialog.resize(560, 360);
    // The arrow keys move through the changes at once, without a click or Tab first.
    list->setFocus();
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace tavrik::gui

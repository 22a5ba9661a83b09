// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/message_box.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

#include "common/program_icon.h"
#include "i18n/language.h"

namespace tavrik::gui {

// Turns looked-up texts into QStrings and asks or tells the user things through modal boxes. Each
// box lives on the stack of its function, which blocks in exec until the user answers. The
// questions then compare the clicked button with the pointers kept from addButton, which stay
// valid as long as the box does. The error and warning boxes see to the program icon first and
// return nothing.
QString Text(const char* key) {
    return QString::fromStdString(LookupText(key));
}

QString Text(const char* key, const char* englishText) {
    return QString::fromStdString(LookupText(key, englishText));
}

bool AskOkCancel(QWidget* parent, const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::NoButton, parent);
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    // As the one button with the reject role, Cancel also answers for Escape and for closing the
    // box, so both give false.
    box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(ok);
    box.setObjectName(QStringLiteral("tavrikQuestion"));
    box.exec();
    return box.clickedButton() == ok;
}

int AskSaveChanges(QWidget* parent, const QString& documentPath) {
    // The folder is left out of the question: "/home/plans/club.dat" is asked about as "club.dat".
    const QString name =
        documentPath.isEmpty() ? QStringLiteral("Item") : QFileInfo(documentPath).fileName();
    QMessageBox box(QMessageBox::Warning, QApplication::applicationName(),
                    QStringLiteral("To save changes to %1?").arg(name), QMessageBox::NoButton,
                    parent);
    QPushButton* yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    box.setObjectName(QStringLiteral("tavrikSaveQuestion"));
    box.exec();
    if (box.clickedButton() == yes) {
        return 1;
    }
    if (box.clickedButton() == no) {
        return 0;
    }
    // Cancel, Escape and closing the box all end here, so a caller must take -1 as leaving the
    // document alone.
    return -1;
}

void ShowError(QWidget* parent, const QString& text, const QString& caption) {
    // The main window sets the icon after its first frame; an error of the start-up, such
    // as a file named on the command line that cannot be read, comes before that.
    UseProgramIcon();
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::NoButton, parent);
    // A lone button is also the escape button, so Escape closes the box.
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setObjectName(QStringLiteral("tavrikError"));
    box.exec();
}

void ShowWarning(QWidget* parent, const QString& text, const char* objectName) {
    UseProgramIcon();  // as in ShowError
    QMessageBox box(QMessageBox::Warning, Text("IDS_PROMPT"), text, QMessageBox::NoButton, parent);
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setObjectName(QString::fromLatin1(objectName));
    box.exec();
}

}  // namespace tavrik::gui

// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/about_help.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "common/message_box.h"
#include "common/shell.h"
#include "common/translate.h"
#include "dialogs/dialogs.h"
#include "i18n/app_paths.h"
#include "i18n/language.h"
#include "i18n/profile.h"
#include "util/file_io.h"
#include "version.h"

namespace tavrik::gui {
namespace {

// Esc closes it, as it closes every dialog of the program; the page keeps the other keys.
class HelpWindowWidget : public QWidget {
  public:
    // Qt::Window gives the widget its own frame even though it has a parent, while the parent
    // still owns it and destroys it.
    explicit HelpWindowWidget(QWidget* parent) : QWidget(parent, Qt::Window) {}

  protected:
    // Qt hands a key press on to the parent when the focused widget leaves it unaccepted, so this
    // sees only what the page did not use.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
            // Closing merely hides the window, as WA_DeleteOnClose is not set; s_helpWindow and
            // s_helpBrowser stay valid for the next Help.
            close();
            return;
        }
        QWidget::keyPressEvent(event);
    }
};

// QPointer turns null when the main window destroys its child, so a later ShowHelpPage builds a
// new window instead of using a dead one.
QPointer<QWidget> s_helpWindow;
QPointer<QTextBrowser> s_helpBrowser;

// Builds the window on the first call and reuses it afterwards; page is a local path that OpenHelp
// has already been able to read.
void ShowHelpPage(Shell& shell, const QString& page) {
    if (s_helpWindow.isNull()) {
        // A window of its own that lives with the main window and is kept when closed, so
        // that the next Help shows the same window again.
        auto* window = new HelpWindowWidget(shell.Window());
        window->setObjectName(QStringLiteral("HelpWindow"));
        window->resize(720, 560);
        // The browser is a child of the window, so both pointers become null together and testing
        // s_helpWindow alone is enough.
        auto* browser = new QTextBrowser(window);
        browser->setOpenExternalLinks(true);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(browser);
        // Connected before the first setSource, so the first page sets the caption too; a link
        // followed inside the page updates it the same way. A page without a title gives "Help".
        QObject::connect(browser, &QTextBrowser::sourceChanged, window, [window, browser] {
            const QString title = browser->documentTitle();
            window->setWindowTitle(title.isEmpty() ? QStringLiteral("Help") : title);
            // A screen reader names the page by its title, as the window's caption does.
            browser->setAccessibleName(window->windowTitle());
        });
        s_helpWindow = window;
        s_helpBrowser = browser;
    }
    s_helpBrowser->setSource(QUrl::fromLocalFile(page));
    // show() does nothing for a window that is already open behind others; raise() brings it to
    // the front and activateWindow() asks for the keyboard focus.
    s_helpWindow->show();
    s_helpWindow->raise();
    s_helpWindow->activateWindow();
}

}  // namespace

// The order matters: the labels get their built-in text, TranslateDialog then replaces what the
// language file has, and the version number goes in last.
AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutDialog"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QStringLiteral("关于 Tavrik"));

    auto* icon = new QLabel(this);
    QIcon appIcon = QApplication::windowIcon();
    // Without an application icon the label would stay blank, so the style's computer icon takes
    // its place.
    if (appIcon.isNull()) {
        appIcon = style()->standardIcon(QStyle::SP_ComputerIcon);
    }
    icon->setPixmap(appIcon.pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);

    auto* version = new QLabel(QStringLiteral("VKL-8Q 1.01"), this);
    // Plain text keeps Qt from guessing the format: markup characters in a language file show as
    // they are written.
    version->setTextFormat(Qt::PlainText);
    // TranslateChildren looks this number up in section Resource. The notice and the licence have
    // no number, so they keep what Text() returned here.
    SetCtrlId(version, 1015);
    auto* notice =
        new QLabel(Text("IDS_ABOUT_NOTICE", "Tavrik radio programmer \u2014 free software"), this);
    notice->setTextFormat(Qt::PlainText);
    auto* licence = new QLabel(
        Text("IDS_ABOUT_LICENSE",
             "Copyright \u00A9 2026 The Tavrik developers\nLicensed under the GNU General Public "
             "License, version 3 or (at your option) any later version (GPL-3.0-or-later).\nThere "
             "is NO WARRANTY, to the extent permitted by law."),
        this);
    licence->setObjectName(QStringLiteral("AboutLicence"));
    licence->setTextFormat(Qt::PlainText);
    licence->setWordWrap(true);
    licence->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* texts = new QVBoxLayout;
    texts->addWidget(version);
    texts->addWidget(notice);
    texts->addWidget(licence);
    // The stretch takes the spare height and keeps the three labels together at the top, level
    // with the icon.
    texts->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(icon);
    layout->addSpacing(12);
    layout->addLayout(texts, 1);
    setMinimumWidth(420);

    // Walks the children that exist now, so every label must be made before this call. The caption
    // comes from key 100; without one the title set above stays.
    TranslateDialog(this, 100);
    // The version is the program's own, whatever a language file was written for.
    version->setText(version->text().replace(QStringLiteral("%1"), QStringLiteral(TAVRIK_VERSION)));
}

void AboutDialog::keyPressEvent(QKeyEvent* event) {
    // There is no button to be the default, so Enter closes the box itself.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    // Esc and the other keys go to QDialog, which closes the box on Esc.
    QDialog::keyPressEvent(event);
}

// The dot counts only when it comes after the last slash, so a dot in a folder name is left alone.
// "/a/en.ini" has its dot at 5 and slash at 2 and gives "/a/en" plus the extension; "/a.b/en" has
// them at 2 and 4 and is kept whole before the extension is added.
QString HelpFilePath(const QString& languagePath, const QString& extension) {
    const int dot = languagePath.lastIndexOf(QLatin1Char('.'));
    const int slash = languagePath.lastIndexOf(QLatin1Char('/'));
    const QString base = dot > slash ? languagePath.left(dot) : languagePath;
    return base + extension;
}

QWidget* HelpWindow() {
    return s_helpWindow.data();
}
QTextBrowser* HelpBrowser() {
    return s_helpBrowser.data();
}

void RunAboutDialog(Shell& shell) {
    AboutDialog dialog(shell.Window());
    dialog.exec();
}

// Tries three things in turn: the .chm file in the desktop's own viewer, the .html file in the
// program's window, and last a message saying why there is no help.
void OpenHelp(Shell& shell) {
    const QString language = QString::fromStdString(LanguagePath());
    const QString chm = HelpFilePath(language, QStringLiteral(".chm"));
    // openUrl returns false when the desktop could not open the file, and the .html page is then
    // tried as if there were no .chm.
    if (QFileInfo(chm).isFile() && QDesktopServices::openUrl(QUrl::fromLocalFile(chm))) {
        return;
    }
    const QString html = HelpFilePath(language, QStringLiteral(".html"));
    // Checked before the browser reads it: a FIFO there would freeze the window, a huge
    // file exhaust its memory.
    const Result<std::string> page =
        file_io::ReadFile(QFile::encodeName(html).toStdString(), file_io::kMaxTextFileBytes);
    // Only the success of the read counts here; the browser loads the page again by its path,
    // which also lets relative links resolve.
    if (page.ok()) {
        ShowHelpPage(shell, html);
        return;
    }
    // A missing file is reported by the path where it was looked for, other failures by their
    // error text.
    const QString text = Text("IDS_HELP_MISSING", "No help file was found for this language.") +
                         QLatin1Char('\n') +
                         (page.error().code == ErrorCode::NotFound
                              ? QDir::toNativeSeparators(html)
                              : QString::fromStdString(ErrorText(page.error())));
    QMessageBox box(QMessageBox::Information, Text("IDS_PROMPT"), text, QMessageBox::NoButton,
                    shell.Window());
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.setObjectName(QStringLiteral("tavrikHelpMissing"));
    box.exec();
}

}  // namespace tavrik::gui

// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/compare_dialog.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/message_box.h"
#include "common/shell.h"
#include "dialogs/dialogs.h"
#include "i18n/app_paths.h"
#include "i18n/language.h"
#include "i18n/profile.h"
#include "image/tavrik_doc.h"

namespace tavrik::gui {
namespace {

// Null means the dialog is run with exec().
CompareDialogHook s_hook = nullptr;

// Both compare commands end here. The dialog lives on the caller's stack, so a hook must not keep
// the reference after it returns.
void Show(CompareDialog& dialog) {
    if (s_hook != nullptr) {
        s_hook(dialog);
    } else {
        dialog.exec();
    }
}

// The document's image as a write sends it: with its derived bytes brought up to date.
RadioImage ImageToWrite(const CTavrikDoc& doc) {
    RadioImage image(doc.Image().Bytes());
    // Called on this separate RadioImage and not on the document's own. Without it the comparison
    // would use derived bytes that a write replaces before sending.
    image.UpdateImageIndexes();
    return image;
}

// Stands in for the window during a read for comparison: the transfer dialog reads into
// a fresh document of its own instead of the user's.
class ReadOnlyShell : public Shell {
  public:
    // Keeps a reference to the real shell, which must outlive this object; RunCompareWithRadio
    // holds both only for the length of one call.
    ReadOnlyShell(Shell& window, const std::string& settingsPath)
        : m_window(window), m_doc(settingsPath) {
        m_doc.NewDocument();
    }
    // The one thing that is swapped: what the transfer reads lands in m_doc, while the port and
    // the parent window are still those of the real shell.
    CTavrikDoc& Document() override { return m_doc; }
    SerialPort& Port() override { return m_window.Port(); }
    QWidget* Window() override { return m_window.Window(); }
    void ShowPort(int portNumber) override { m_window.ShowPort(portNumber); }
    // The transfer dialog calls this once a read has been taken.
    void ApplyLanguage() override { m_read = true; }
    // Stays false when the transfer dialog ends without a read, for instance on cancel.
    // ApplyLanguage sets it and is not passed on, so the main window is not refreshed for a
    // document that did not change.
    bool ReadDone() const { return m_read; }

  private:
    Shell& m_window;
    CTavrikDoc m_doc;
    bool m_read = false;
};

}  // namespace

// Uses the same DiffWord as the rows of the dialog, so a caller gets exactly the words the list
// shows.
std::string CurrentDiffWord(std::string_view key) {
    return DiffWord(key);
}

// The differences are turned into text here and not kept, so a caller may pass a temporary, as
// both commands do.
CompareDialog::CompareDialog(const QString& title, const QString& note,
                             const std::vector<Difference>& differences, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("CompareDialog"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(title);

    auto* noteLabel = new QLabel(note, this);
    // The note can hold a file name, whose characters must not be taken for markup.
    noteLabel->setTextFormat(Qt::PlainText);
    noteLabel->setWordWrap(true);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("compareSummary"));
    // Three differences give "3 differences"; an empty vector gives the sentence without a number.
    m_summary->setText(differences.empty()
                           ? Text("IDS_COMPARE_SAME", "No differences.")
                           : Text("IDS_COMPARE_COUNT", "%1 differences").arg(differences.size()));

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("compareList"));
    m_list->setAccessibleName(Text("IDS_COMPARE_LIST", "Differences"));
    // Copies the summary's text, so it must follow the setText above.
    m_list->setAccessibleDescription(m_summary->text());
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setHeaderLabels({Text("IDS_COMPARE_COL_PLACE", "What"),
                             Text("IDS_COMPARE_COL_OLD", "Old"),
                             Text("IDS_COMPARE_COL_NEW", "New")});
    for (const Difference& d : differences) {
        new QTreeWidgetItem(m_list, {QString::fromStdString(DescribePlace(d, DiffWord)),
                                     QString::fromStdString(DescribeValue(d.before, DiffWord)),
                                     QString::fromStdString(DescribeValue(d.after, DiffWord))});
    }
    for (int column = 0; column < m_list->columnCount(); ++column) {
        m_list->resizeColumnToContents(column);
    }
    // An empty table would say nothing, so only the note and the summary remain, and the dialog
    // opens at 380 by 140 instead of 640 by 420.
    m_list->setVisible(!differences.empty());

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(Text("IDS_COMPARE_CLOSE", "Close"));
    // The standard Close button has the reject role, so rejected is the signal it sends.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(noteLabel);
    layout->addWidget(m_summary);
    layout->addWidget(m_list);
    layout->addWidget(buttons);
    resize(differences.empty() ? 380 : 640, differences.empty() ? 140 : 420);
}

// The hook stays in force until the next call; nullptr brings exec() back.
void SetCompareDialogHook(CompareDialogHook hook) {
    s_hook = hook;
}

// The file is loaded into a document of its own, so the open one is only read. A failed load shows
// its error and no comparison follows.
void RunCompareWithFile(Shell& shell, const std::string& path) {
    CTavrikDoc other(SettingsPath());
    if (const Status loaded = other.Load(path); !loaded) {
        ShowError(shell.Window(),
                  Text("IDS_ERROR_OPENFILE") + QString::fromStdString(ErrorText(loaded.error())),
                  Text("IDS_ERROR"));
        return;
    }
    const QString name = QFileInfo(QFile::decodeName(path.c_str())).fileName();
    // The order of the two images must agree with the note: the first is the old side, here the
    // file, and the second the new side, the open document.
    CompareDialog dialog(
        Text("IDS_COMPARE_TITLE_FILE", "Compare with %1").arg(name),
        Text("IDS_COMPARE_NOTE_FILE", "Old: the file %1. New: this document.").arg(name),
        CompareImages(RadioImage(other.Image().Bytes()),
                      RadioImage(shell.Document().Image().Bytes()), CompareScope::File),
        shell.Window());
    Show(dialog);
}

void RunCompareWithRadio(Shell& shell) {
    ReadOnlyShell reader(shell, SettingsPath());
    // ReadDone is tested right after this, so the call has to last until the transfer is over;
    // true asks for a read.
    RunTransferDialog(reader, true);
    if (!reader.ReadDone()) {
        return;
    }
    // The radio's image is compared as it was read, while the document first passes through
    // ImageToWrite, so the rows match what a write would send.
    CompareDialog dialog(
        Text("IDS_COMPARE_TITLE_RADIO", "Compare with the radio"),
        Text("IDS_COMPARE_NOTE_RADIO",
             "Old: what the radio holds. New: this document. The list is what writing this "
             "document would change; neither was changed."),
        CompareImages(RadioImage(reader.Document().Image().Bytes()), ImageToWrite(shell.Document()),
                      CompareScope::Radio),
        shell.Window());
    Show(dialog);
}

}  // namespace tavrik::gui

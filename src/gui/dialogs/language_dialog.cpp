// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/language_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "common/chinese_font.h"
#include "common/shell.h"
#include "common/translate.h"
#include "dialogs/dialogs.h"
#include "dialogs/settings_write.h"
#include "i18n/app_paths.h"
#include "i18n/profile.h"
#include "i18n/user_settings.h"

namespace tavrik::gui {
namespace {

constexpr int kDisplayNameCapacity = 100;

// Compares the two paths as text, ignoring case. Nothing is resolved on disk, so "a/./b.lang" and
// "a/b.lang" differ; it suits paths built as LanguageFiles builds them, folder + "/" + name.
bool SamePath(const std::string& a, const std::string& b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

// Makes path the current language file, now and at the next start. A failed write is
// told at once: the choice then lasts only until the program ends.
void SelectLanguageFile(Shell& shell, const std::string& path) {
    // Just the bare name is stored, without folder or suffix: "/x/german.lang" gives "german".
    const std::string stem = std::filesystem::path(path).stem().string();
    SetLanguagePath(path);
    ReportSettingsWrite(shell.Window(), tavrik::settings::Write("setup", "language", stem));
}

}  // namespace

std::vector<std::string> AvailableLanguageFiles() {
    std::vector<std::string> files = LanguageFiles(ProgramFolder());
    const std::string userFolder = tavrik::settings::UserDataFolder();
    if (userFolder.empty() || userFolder == ProgramFolder()) {
        return files;
    }
    // A user's file takes the place of a shipped one of the same name, as it does when the
    // language is chosen at start-up from its name alone.
    auto fileName = [](const std::string& path) {
        return std::filesystem::path(path).filename().string();
    };
    std::vector<std::string> own = LanguageFiles(userFolder);
    // The user's list is the base, and shipped files missing from it are appended: own {b} and
    // shipped {a, b} give {b, a}, with b from the user's folder.
    for (std::string& shipped : files) {
        const bool replaced = std::any_of(own.begin(), own.end(), [&](const std::string& o) {
            return fileName(o) == fileName(shipped);
        });
        if (!replaced) {
            own.push_back(std::move(shipped));
        }
    }
    // The appended files stand behind the user's, so the list is sorted again. Sorting by full
    // path would group the files by folder instead of mixing the two.
    std::stable_sort(own.begin(), own.end(), [&](const std::string& a, const std::string& b) {
        return fileName(a) < fileName(b);
    });
    return own;
}

std::vector<std::string> LanguageFiles(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::pair<std::string, std::string>> found;  // file name, full path
    std::error_code ec;
    // A folder that is missing or cannot be read sets ec and gives an empty list. An error while
    // stepping on ends the loop and keeps what was found so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // Kept apart from ec, so that an entry whose type cannot be read is skipped without ending
        // the loop.
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) {
            continue;
        }
        const std::string name = it->path().filename().string();
        const QString qname = QString::fromStdString(name);
        // The suffix has 5 characters, so a file with nothing before it is passed over: "a.lang"
        // (6) is listed, ".lang" (5) is not.
        if (qname.size() <= 5 || !qname.endsWith(QLatin1String(".lang"), Qt::CaseInsensitive)) {
            continue;
        }
        found.emplace_back(name, folder + "/" + name);
    }
    // Pairs compare by file name first, byte by byte, so "Z.lang" stands before "a.lang".
    std::sort(found.begin(), found.end());
    std::vector<std::string> paths;
    paths.reserve(found.size());
    for (auto& entry : found) {
        paths.push_back(std::move(entry.second));
    }
    return paths;
}

bool ReadDisplayName(const std::string& languageFile, std::string* name) {
    // The default has five characters, so a file without the key passes the test and is offered as
    // "-----".
    return profile::ReadString("Face", "disp", "-----", name, kDisplayNameCapacity, languageFile) >
           0;
}

LanguageDialog::LanguageDialog(Shell& shell, QWidget* parent) : QDialog(parent), m_shell(shell) {
    setObjectName(QStringLiteral("LanguageDialog"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowTitle(QStringLiteral("语言转换"));

    auto* label = new QLabel(QStringLiteral("语言转换"), this);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SetCtrlId(label, 1013);
    m_list = new QComboBox(this);
    m_list->setMinimumWidth(140);
    SetCtrlId(m_list, 1014);
    label->setBuddy(m_list);
    // In English: a language whose characters no font has would be boxes here, this note too.
    m_fontNote = new QLabel(MissingChineseFontNote(), this);
    m_fontNote->setObjectName(QStringLiteral("languageFontNote"));
    m_fontNote->setWordWrap(true);
    m_fontNote->setTextFormat(Qt::PlainText);
    m_fontNote->hide();
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setDefault(true);
    SetCtrlId(ok, 1);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    SetCtrlId(cancel, 2);
    connect(ok, &QPushButton::clicked, this, &LanguageDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &LanguageDialog::reject);

    auto* layout = new QGridLayout(this);
    layout->addWidget(label, 0, 0);
    layout->addWidget(m_list, 0, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    layout->addWidget(m_fontNote, 1, 0, 1, 2);
    layout->addLayout(buttons, 2, 0, 1, 2);

    TranslateDialog(this, 131);

    // The list is sorted by name, as a sorted list box shows it; equal names keep their
    // folder order, and each stays its own entry.
    std::vector<std::pair<QString, std::string>> entries;  // display name, file
    QString currentName;
    bool currentListed = false;
    const std::string current = LanguagePath();
    for (const std::string& file : AvailableLanguageFiles()) {
        std::string name;
        if (!ReadDisplayName(file, &name)) {
            continue;
        }
        entries.emplace_back(QString::fromStdString(name), file);
        // The name is remembered rather than the position, because the sort below moves the
        // entries.
        if (!currentListed && SamePath(file, current)) {
            currentListed = true;
            currentName = entries.back().first;
        }
    }
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
    });
    for (const auto& [name, file] : entries) {
        m_list->addItem(name, QString::fromStdString(file));
    }
    // The search runs from the top, and a name sorts before longer ones that begin with it, so
    // "Deutsch" is met before "Deutsch 2". If the current file is not among the entries, nothing
    // is selected.
    m_list->setCurrentIndex(currentListed ? m_list->findText(currentName, Qt::MatchStartsWith)
                                          : -1);
    // Connected after the list is filled, so that adding entries does not trigger the note. The
    // direct call that follows sets the first state, also when nothing is selected and no signal
    // would come.
    connect(m_list, &QComboBox::currentIndexChanged, this, &LanguageDialog::UpdateFontNote);
    UpdateFontNote();
}

void LanguageDialog::UpdateFontNote() {
    // With no selection the data is an invalid QVariant, and the note stays hidden.
    const QVariant file = m_list->currentData();
    m_fontNote->setVisible(file.isValid() && ChineseUnreadable(file.toString().toStdString()));
}

void LanguageDialog::accept() {
    // An empty string stands for no selection. ReadDisplayName refuses empty names, so it matches
    // no file and the current language stays.
    const QString selected = m_list->currentIndex() >= 0 ? m_list->currentText() : QString();
    for (const std::string& file : AvailableLanguageFiles()) {
        std::string name;
        if (ReadDisplayName(file, &name) && QString::fromStdString(name) == selected) {
            SelectLanguageFile(m_shell, file);
            // The first file in folder order wins when several carry the same display name.
            break;
        }
    }
    m_shell.ApplyLanguage();
    QDialog::accept();
}

void RunLanguageDialog(Shell& shell) {
    LanguageDialog dialog(shell);
    dialog.exec();
}

void NextLanguage(Shell& shell) {
    const std::vector<std::string> files = AvailableLanguageFiles();
    if (!files.empty()) {
        const std::string current = LanguagePath();
        auto it = std::find_if(files.begin(), files.end(),
                               [&](const std::string& f) { return SamePath(f, current); });
        // Both the last file and a current file that is not in the list lead to end(), which means
        // the first file: in {a, b, c}, a leads to b, while c or an unknown path leads to a.
        if (it != files.end()) {
            ++it;
        }
        SelectLanguageFile(shell, it == files.end() ? files.front() : *it);
    }
    shell.ApplyLanguage();
}

}  // namespace tavrik::gui

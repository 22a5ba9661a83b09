// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/language_choice.h"

#include <QCoreApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QTranslator>

#include "common/message_box.h"
#include "i18n/app_paths.h"
#include "i18n/language.h"
#include "i18n/profile.h"

// The resources of a static library are linked only when something names them.
static void InitBuiltInTexts() {
    Q_INIT_RESOURCE(builtin_texts);
}

namespace tavrik::gui {
namespace {

// The resource's own name stands for the built-in copy: it tells whoever reads the
// language path where the texts come from.
constexpr const char* kBuiltInEnglish = ":/tavrik/english.lang";

const std::string& BuiltInEnglish() {
    static const std::string path = [] {
        InitBuiltInTexts();
        QFile file(QString::fromLatin1(kBuiltInEnglish));
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        profile::ProvideBuiltInFile(kBuiltInEnglish, bytes.toStdString());
        return std::string(kBuiltInEnglish);
    }();
    return path;
}

}  // namespace

std::string FallbackLanguagePath() {
    const std::string folder = ProgramFolder();
    // The shipped file: a user's own english.lang is a translation like any other, and it
    // may be the very file that was refused.
    const std::string shipped = (folder == "/" ? std::string() : folder) + "/english.lang";
    return CheckLanguageFile(shipped).ok() ? shipped : BuiltInEnglish();
}

QString UseLanguageFile(const std::string& path) {
    const Status usable = path == kBuiltInEnglish ? Status::Ok() : CheckLanguageFile(path);
    if (usable.ok()) {
        SetLanguagePath(path);
        UseQtTranslation();
        return {};
    }
    SetLanguagePath(FallbackLanguagePath());
    UseQtTranslation();
    return Text("IDS_WARN_LANGUAGE_FILE",
                "The language file cannot be used, so the program shows its English texts "
                "instead:\n") +
           QString::fromStdString(ErrorText(usable.error()));
}

void UseQtTranslation() {
    static QTranslator* installed = nullptr;
    static QString current;  // the name asked for last, installed or not
    const QString name =
        QString::fromStdString(profile::ReadString("Face", "qt", "", 32, LanguagePath())).trimmed();
    // The same translation again changes nothing on screen; a reinstall would still send
    // every widget a language change and repaint the whole window (each refresh of the
    // language, after every read from the radio, comes here).
    if (name == current && (installed != nullptr || name.isEmpty())) {
        return;
    }
    current = name;
    if (installed != nullptr) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
        installed = nullptr;
    }
    if (name.isEmpty() || QCoreApplication::instance() == nullptr) {
        return;
    }
    auto* translator = new QTranslator;
    // A missing translation (the package not installed) leaves Qt's English, as before.
    if (!translator->load(QStringLiteral("qtbase_") + name,
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
}

}  // namespace tavrik::gui

// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/chinese_font.h"

#include <QFont>
#include <QFontDatabase>
#include <QRawFont>

#include "i18n/profile.h"

namespace tavrik::gui {
namespace {

// 确定 取消 文件 频率 信道: OK, Cancel, file, frequency, channel.
const QString& HanSamples() {
    static const QString samples = QString::fromUtf8("确定取消文件频率信道");
    return samples;
}

FontCheck s_check = nullptr;
bool s_warned = false;

}  // namespace

bool HasHanText(const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // The unified ideographs and their first extension, where every common character is.
        if ((u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3400 && u <= 0x4DBF)) {
            return true;
        }
    }
    return false;
}

bool FamiliesCoverHan(const QStringList& families) {
    for (const QString& family : families) {
        // The family's own font file: QFontMetrics would also count the fonts Qt falls
        // back on, and so answer for the whole desktop rather than for this family.
        const QRawFont font = QRawFont::fromFont(QFont(family));
        // A name that matches nothing gives some other font, which answers nothing here.
        if (!font.isValid() || !family.startsWith(font.familyName(), Qt::CaseInsensitive)) {
            continue;
        }
        bool all = true;
        for (const QChar c : HanSamples()) {
            if (!font.supportsCharacter(c)) {
                all = false;
                break;
            }
        }
        if (all) {
            return true;
        }
    }
    return false;
}

bool ChineseFontInstalled() {
    if (s_check != nullptr) {
        return s_check();
    }
    return FamiliesCoverHan(QFontDatabase::families(QFontDatabase::SimplifiedChinese));
}

bool LanguageNeedsHan(const std::string& languageFile) {
    const std::string texts[] = {
        profile::ReadString("Face", "disp", "", 100, languageFile),
        profile::ReadString("Resource", "1", "", 100, languageFile),
        profile::ReadString("String", "Menu_File", "", 100, languageFile),
    };
    for (const std::string& text : texts) {
        if (HasHanText(QString::fromStdString(text))) {
            return true;
        }
    }
    return false;
}

QString MissingChineseFontNote() {
    return QStringLiteral(
        "No installed font has Chinese characters, so the Chinese texts show as boxes. "
        "Install the package fonts-wqy-microhei or fonts-noto-cjk (for example: sudo apt "
        "install fonts-wqy-microhei) and start the program again.");
}

bool ChineseUnreadable(const std::string& languageFile) {
    return LanguageNeedsHan(languageFile) && !ChineseFontInstalled();
}

QString ChineseFontNoteOnce(const std::string& languageFile) {
    if (s_warned || !ChineseUnreadable(languageFile)) {
        return {};
    }
    s_warned = true;
    return MissingChineseFontNote();
}

void SetChineseFontCheck(FontCheck check) {
    s_check = check;
}

void ResetChineseFontWarning() {
    s_warned = false;
}

}  // namespace tavrik::gui

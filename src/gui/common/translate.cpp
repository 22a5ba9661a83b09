#include "common/translate.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QString>
#include <QWidget>

#include "i18n/app_paths.h"
#include "i18n/language.h"
#include "i18n/profile.h"

namespace tavrik::gui {
namespace {

constexpr const char* kCtrlIdProperty = "ctrlId";
// A tip holds at most 19 bytes of text, as its request buffer always did.
constexpr int kToolTipBytes = 19;

bool ResourceText(int number, QString* text) {
    std::string value;
    const int n =
        profile::ReadString("Resource", std::to_string(number), "", &value, 1024, LanguagePath());
    if (n <= 0) {
        return false;
    }
    *text = QString::fromStdString(value);
    return true;
}

void SetControlText(QWidget* w, const QString& text) {
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        b->setText(text);
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        l->setText(text);
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        g->setTitle(text);
    }
}

void TranslateChildren(QWidget* parent) {
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w == nullptr || w->isWindow()) {
            continue;
        }
        const int id = CtrlId(w);
        QString text;
        if (id > 0 && ResourceText(id, &text)) {
            SetControlText(w, text);
        }
        TranslateChildren(w);
    }
}

}  // namespace

void SetCtrlId(QWidget* widget, int id) {
    widget->setProperty(kCtrlIdProperty, id);
}

int CtrlId(const QWidget* widget) {
    const QVariant v = widget->property(kCtrlIdProperty);
    return v.isValid() ? v.toInt() : 0;
}

void TranslateDialog(QWidget* window, int number) {
    QString caption;
    if (ResourceText(number, &caption)) {
        window->setWindowTitle(caption);
    }
    TranslateChildren(window);
}

QString CutToUtf8Bytes(const QString& text, int maxBytes) {
    const QByteArray utf8 = text.toUtf8();
    if (utf8.size() <= maxBytes) {
        return text;
    }
    int end = maxBytes < 0 ? 0 : maxBytes;
    // Continuation bytes are 10xxxxxx: step back to the start of the character cut through.
    while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) {
        --end;
    }
    return QString::fromUtf8(utf8.left(end));
}

QString ToolTipText(int command) {
    if (command == 0) {
        return {};
    }
    const std::string text = LookupText("IDS_TIP_" + std::to_string(command));
    return CutToUtf8Bytes(QString::fromStdString(text), kToolTipBytes);
}

}  // namespace tavrik::gui

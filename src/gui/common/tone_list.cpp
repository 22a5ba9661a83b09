#include "common/tone_list.h"

#include <QComboBox>
#include <QStringList>

#include "i18n/language.h"
#include "image/codecs.h"

namespace tavrik::gui {

void FillToneList(QComboBox* list) {
    QStringList items;
    items.reserve(kToneCodeCount);
    items << QString::fromStdString(LookupText("IDS_OFF"));
    for (int code = 1; code < kToneCodeCount; ++code) {
        const std::string_view name = ToneName(code);
        items << QString::fromLatin1(name.data(), static_cast<int>(name.size()));
    }
    list->clear();
    list->addItems(items);
}

}  // namespace tavrik::gui

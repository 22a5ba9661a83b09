// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/tone_list.h"

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QStringList>
#include <QStringListModel>

#include "i18n/language.h"
#include "image/codecs.h"

namespace tavrik::gui {

// Keeps one list of tone names that all the combo boxes filled here share, built on the first
// call. Later calls look up the "off" text again and rewrite row 0 if the language has changed it.
QAbstractItemModel* ToneListModel() {
    // Owned by the application, so that it outlives every list and goes with it.
    static QPointer<QStringListModel> model;
    const QString off = QString::fromStdString(LookupText("IDS_OFF"));
    if (!model) {
        QStringList items;
        items.reserve(kToneCodeCount);
        items << off;
        // Row 0 is "off", so a row's number equals its tone code.
        for (int code = 1; code < kToneCodeCount; ++code) {
            const std::string_view name = ToneName(code);
            items << QString::fromLatin1(name.data(), static_cast<int>(name.size()));
        }
        model = new QStringListModel(items, qApp);
    } else if (const QModelIndex first = model->index(0); first.data().toString() != off) {
        model->setData(first, off);
    }
    return model;
}

void FillToneList(QComboBox* list) {
    QAbstractItemModel* model = ToneListModel();
    // A list already on the shared model is left as it is, selection included.
    if (list->model() != model) {
        list->setModel(model);
    }
}

}  // namespace tavrik::gui

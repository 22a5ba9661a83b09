// SPDX-License-Identifier: GPL-3.0-or-later
// The option panel: model information, optional functions and scan information. Each
// control shows one field of the image and writes it back the moment the user changes it.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "common/input_guards.h"
#include "common/message_box.h"
#include "common/shell.h"
#include "common/sized_list.h"
#include "common/translate.h"
#include "i18n/app_paths.h"
#include "i18n/language.h"
#include "i18n/profile.h"
#include "image/codecs.h"
#include "image/fields.h"
#include "image/model_table.h"
#include "image/tavrik_doc.h"
#include "settings/settings_common.h"
#include "settings/settings_panels.h"

namespace tavrik::gui {

using settings::AccessibleText;
using settings::EditStep;
using settings::FillList;
using settings::SelectQuietly;
using settings::ToQ;

// One control per row of the field table, with its label (none for a check box).
struct OptionControl {
    const fields::OptionField* field = nullptr;
    QLabel* label = nullptr;
    QComboBox* list = nullptr;
    QCheckBox* check = nullptr;
    QWidget* Widget() const { return list ? static_cast<QWidget*>(list) : check; }
};

struct OptionPanel::Impl {
    Shell& shell;
    QComboBox* range = nullptr;  // 1022
    QLabel* rangeLabel = nullptr;
    QComboBox* priority = nullptr;  // the list of the priority channel row
    std::vector<OptionControl> controls;

    explicit Impl(Shell& s) : shell(s) {}
    CTavrikDoc& Doc() { return shell.Document(); }
};

namespace {

QLabel* MakeLabel(QWidget* parent, int id, const char* text) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    SetCtrlId(label, id);
    return label;
}

QComboBox* MakeList(QWidget* parent, int id) {
    // As wide as its widest item, without making its popup before it is opened.
    auto* list = new SizedList(SizedList::Width::Contents, parent);
    // Keeps room for six characters while the list is still empty or holds only short items such
    // as single digits.
    list->setMinimumContentsLength(6);
    GuardListWheel(list);
    SetCtrlId(list, id);
    return list;
}

// The range question clears every channel on OK, so a stray Enter must not confirm it:
// Cancel is the default button.
bool AskRangeChange(QWidget* parent) {
    // Returns true only if OK was clicked. Esc and closing the window count as the escape button,
    // Cancel, so they answer false. The buttons belong to the box, so the comparison must be made
    // before it goes out of scope.
    QMessageBox box(QMessageBox::Warning, Text("IDS_CONFIRM"), Text("IDS_CONFIRM_FREQ"),
                    QMessageBox::NoButton, parent);
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.setObjectName(QStringLiteral("tavrikQuestion"));
    box.exec();
    return box.clickedButton() == ok;
}

QCheckBox* MakeCheck(QWidget* parent, int id, const char* text) {
    auto* check = new QCheckBox(QString::fromUtf8(text), parent);
    SetCtrlId(check, id);
    return check;
}

QGroupBox* MakeGroup(QWidget* parent, int id, const char* title) {
    auto* group = new QGroupBox(QString::fromUtf8(title), parent);
    SetCtrlId(group, id);
    return group;
}

// The section is asked for again at each call, so a refill after a change of language brings the
// new texts.
QStringList LanguageList(const char* section) {
    return settings::ToQList(profile::ReadList(section, settings::kListCapacity, LanguagePath()));
}

}  // namespace

OptionPanel::OptionPanel(Shell& shell, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(shell)) {
    // Model information above scan information at the left, optional functions at the right.
    QGroupBox* model = MakeGroup(this, 1020, "机型信息");
    d->range = MakeList(model, 1022);
    d->range->setMinimumContentsLength(12);
    d->rangeLabel = MakeLabel(model, 1021, "频率范围");
    d->rangeLabel->setBuddy(d->range);
    auto* modelLayout = new QHBoxLayout(model);
    modelLayout->addWidget(d->rangeLabel);
    modelLayout->addWidget(d->range, 1);

    QGroupBox* scan = MakeGroup(this, 1176, "扫描信息");
    QGroupBox* options = MakeGroup(this, 1175, "可选功能");
    auto* scanLayout = new QGridLayout(scan);
    auto* levels = new QGridLayout;
    auto* switches = new QGridLayout;

    // The controls in the keyboard's order: place by place, row by row.
    std::vector<const fields::OptionField*> rows;
    for (const fields::OptionField& f : fields::Options()) {
        rows.push_back(&f);
    }
    std::stable_sort(rows.begin(), rows.end(), [](const auto* x, const auto* y) {
        return x->place != y->place ? x->place < y->place : x->row < y->row;
    });
    for (const fields::OptionField* f : rows) {
        QGroupBox* group = f->place == fields::Place::Scan ? scan : options;
        QGridLayout* grid = f->place == fields::Place::Scan     ? scanLayout
                            : f->place == fields::Place::Levels ? levels
                                                                : switches;
        OptionControl control;
        control.field = f;
        if (f->codec == fields::Codec::Switch && f->words == fields::Words::OnOff) {
            control.check = MakeCheck(group, f->controlId, f->builtIn.data());
        } else {
            control.list = MakeList(group, f->controlId);
            control.label = MakeLabel(group, f->labelId, f->builtIn.data());
            control.label->setBuddy(control.list);
            grid->addWidget(control.label, f->row, 0);
        }
        grid->addWidget(control.Widget(), f->row, 1);
        if (f->words == fields::Words::Channel) {
            d->priority = control.list;
        }
        d->controls.push_back(control);
    }
    scanLayout->setColumnStretch(1, 1);

    auto* optionsLayout = new QHBoxLayout(options);
    optionsLayout->addLayout(levels);
    optionsLayout->addSpacing(24);
    optionsLayout->addLayout(switches);
    optionsLayout->addStretch(1);

    auto* left = new QVBoxLayout;
    left->addWidget(model);
    left->addWidget(scan);
    auto* top = new QHBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->addLayout(left);
    top->addWidget(options, 1);

    // Lists and switches that store one field each, when the user picks a value: a refill
    // or any other change of the index by the program is no edit.
    for (const OptionControl& control : d->controls) {
        const fields::OptionField* f = control.field;
        if (control.check) {
            connect(control.check, &QCheckBox::clicked, this, [this, f](bool on) {
                EditStep(d->Doc(), fields::EditStep(*f),
                         [&](RadioImage& image) { fields::Set(image, *f, on ? 1 : 0); });
            });
            continue;
        }
        QComboBox* list = control.list;
        connect(list, &QComboBox::activated, this, [this, f, list](int position) {
            if (position < 0) {
                return;
            }
            // The priority byte holds the chosen channel's number, not its place in the
            // list: the list has gaps wherever channels are empty.
            const int value =
                f->words == fields::Words::Channel ? list->itemData(position).toInt() : position;
            EditStep(d->Doc(), fields::EditStep(*f),
                     [&](RadioImage& image) { fields::Set(image, *f, value); });
        });
    }

    connect(d->range, &QComboBox::activated, this, [this](int position) {
        CTavrikDoc& doc = d->Doc();
        const int current = doc.FindModel();
        if (position < 0 || position == current) {
            return;
        }
        if (!AskRangeChange(this)) {
            SelectQuietly(d->range, current);
            return;
        }
        // One step for the whole change, including what the views write while refilling.
        const CTavrikDoc::StepScope step(doc, StepName(steps::kRange));
        doc.ChangeModel(position);
        doc.RefreshViews();
    });
}

void OptionPanel::Translate() {
    // Rows without a control number of their own take their name from their text key.
    for (const OptionControl& control : d->controls) {
        const fields::OptionField* f = control.field;
        QString name = ToQ(LookupText(f->nameKey, f->nameEnglish));
        // The comparison's word stands inside a sentence; as a label it starts a line.
        if (!name.isEmpty()) {
            name[0] = name[0].toUpper();
        }
        if (control.label && f->labelId == 0) {
            control.label->setText(name);
        }
        if (control.check && f->controlId == 0) {
            control.check->setText(name);
        }
    }
    d->range->setAccessibleName(AccessibleText(d->rangeLabel->text()));
    for (const OptionControl& control : d->controls) {
        control.Widget()->setAccessibleName(
            AccessibleText(control.label ? control.label->text() : control.check->text()));
    }
}

// Out of line: Impl is complete only here.
OptionPanel::~OptionPanel() = default;

void OptionPanel::Fill() {
    CTavrikDoc& doc = d->Doc();
    FillList(d->range, settings::ToQList(ReadFrequencyRangeTexts(doc.SettingsPath())),
             doc.FindModel());
    for (const OptionControl& control : d->controls) {
        const fields::OptionField& f = *control.field;
        const int value = fields::Get(doc.Image(), f);
        if (control.check) {
            const QSignalBlocker block(control.check);
            control.check->setChecked(value != 0);
            continue;
        }
        QStringList items;
        switch (f.words) {
            case fields::Words::Channel:
                continue;  // FillPriorityList, below
            case fields::Words::List:
                items = LanguageList(f.list.data());
                break;
            case fields::Words::Seconds:
                items << ToQ(LookupText("IDS_OFF"));
                for (int n = 1; n < fields::ValueCount(f); ++n) {
                    items << QString::number(30 * n);
                }
                break;
            default:
                for (int n = 0; n < fields::ValueCount(f); ++n) {
                    items << QString::number(n);
                }
                break;
        }
        FillList(control.list, items, value);
    }
    FillPriorityList();
}

// Runs at the end of Fill and also alone, when the channel grid commits a frequency, because that
// can put a channel in use or empty it. It goes through the channels, rebuilds the list if the
// used ones differ, and then selects the stored channel.
void OptionPanel::FillPriorityList() {
    CTavrikDoc& doc = d->Doc();
    // Held to the end of the method, so clearing, adding and selecting all pass without signals.
    const QSignalBlocker block(d->priority);
    // Off, then the used channels by number; each item's data is its channel (0 for Off),
    // which follows from its text and place, so comparing the texts is enough.
    QStringList texts = {ToQ(LookupText("IDS_OFF"))};
    // Runs parallel to the texts: entry i is the channel number behind text i. The two must grow
    // together, or an item would store another channel than the one it shows.
    std::vector<int> channels = {0};
    for (int n = 1; n <= kChannelCount; ++n) {
        if (!doc.Image().IsRxEmpty(n)) {
            texts << QString::number(n);
            channels.push_back(n);
        }
    }
    // Most refreshes leave the programmed channels as they were; refilling the list every
    // time was a fifth of a whole refresh.
    if (!settings::HoldsItems(d->priority, texts)) {
        d->priority->clear();
        for (int i = 0; i < texts.size(); ++i) {
            d->priority->addItem(texts[i], channels[static_cast<size_t>(i)]);
        }
    }
    // A chosen channel that was cleared: priority is off again.
    doc.DropStalePriority();
    const int channel = doc.Image().GetPriorityChannel();
    // The search is by channel number, not by position. With the items Off, 1, 4, a stored 4 gives
    // position 2 and a stored 0 gives Off. A number that is not in the list gives -1, which the
    // next line turns into Off.
    const int position = d->priority->findData(channel);
    d->priority->setCurrentIndex(position >= 0 ? position : 0);
}

}  // namespace tavrik::gui

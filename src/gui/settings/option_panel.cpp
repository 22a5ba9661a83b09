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
#include <functional>

#include "app/shell.h"
#include "common/input_guards.h"
#include "common/message_box.h"
#include "common/translate.h"
#include "i18n/app_paths.h"
#include "i18n/language.h"
#include "i18n/profile.h"
#include "image/codecs.h"
#include "image/model_table.h"
#include "image/tavrik_doc.h"
#include "settings/settings_common.h"
#include "settings/settings_panels.h"

namespace tavrik::gui {

using settings::EditStep;
using settings::FillList;
using settings::SelectQuietly;
using settings::ToQ;

struct OptionPanel::Impl {
    Shell& shell;
    QComboBox* range = nullptr;         // 1022
    QComboBox* squelch = nullptr;       // 1031
    QComboBox* vox = nullptr;           // 1033
    QComboBox* txLimit = nullptr;       // 1035
    QComboBox* channelFlag = nullptr;   // 1037
    QComboBox* showChannel = nullptr;   // 1041
    QComboBox* backLight = nullptr;     // 1047
    QComboBox* scanMode = nullptr;      // 1045
    QComboBox* priority = nullptr;      // 1053
    QCheckBox* busyLock = nullptr;      // 1038
    QCheckBox* keyBeep = nullptr;       // 1039
    QCheckBox* powerSave = nullptr;     // 1042
    QCheckBox* priorityScan = nullptr;  // 1043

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
    auto* list = new QComboBox(parent);
    list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    list->setMinimumContentsLength(6);
    GuardListWheel(list);
    SetCtrlId(list, id);
    return list;
}

// The range question clears every channel on OK, so a stray Enter must not confirm it:
// Cancel is the default button.
bool AskRangeChange(QWidget* parent) {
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

QStringList Digits() {
    QStringList items;
    for (int i = 0; i <= 9; ++i) {
        items << QString::number(i);
    }
    return items;
}

QStringList LanguageList(const char* section) {
    return settings::ToQList(profile::ReadList(section, settings::kListCapacity, LanguagePath()));
}

}  // namespace

OptionPanel::OptionPanel(Shell& shell, QWidget* parent) : QWidget(parent), d(new Impl(shell)) {
    // Model information above scan information at the left, optional functions at the right.
    QGroupBox* model = MakeGroup(this, 1020, "机型信息");
    d->range = MakeList(model, 1022);
    d->range->setMinimumContentsLength(12);
    auto* modelLayout = new QHBoxLayout(model);
    modelLayout->addWidget(MakeLabel(model, 1021, "频率范围"));
    modelLayout->addWidget(d->range, 1);

    QGroupBox* scan = MakeGroup(this, 1176, "扫描信息");
    d->priorityScan = MakeCheck(scan, 1043, "优先扫描");
    d->scanMode = MakeList(scan, 1045);
    d->priority = MakeList(scan, 1053);
    auto* scanLayout = new QGridLayout(scan);
    scanLayout->addWidget(d->priorityScan, 0, 1);
    scanLayout->addWidget(MakeLabel(scan, 1044, "扫描模式"), 1, 0);
    scanLayout->addWidget(d->scanMode, 1, 1);
    scanLayout->addWidget(MakeLabel(scan, 1052, "优先信道"), 2, 0);
    scanLayout->addWidget(d->priority, 2, 1);
    scanLayout->setColumnStretch(1, 1);

    QGroupBox* options = MakeGroup(this, 1175, "可选功能");
    d->squelch = MakeList(options, 1031);
    d->vox = MakeList(options, 1033);
    d->txLimit = MakeList(options, 1035);
    d->channelFlag = MakeList(options, 1037);
    d->keyBeep = MakeCheck(options, 1039, "按键音");
    d->powerSave = MakeCheck(options, 1042, "省电功能");
    d->busyLock = MakeCheck(options, 1038, "繁忙锁定");
    d->showChannel = MakeList(options, 1041);
    d->backLight = MakeList(options, 1047);

    auto* levels = new QGridLayout;
    levels->addWidget(MakeLabel(options, 1030, "静噪等级"), 0, 0);
    levels->addWidget(d->squelch, 0, 1);
    levels->addWidget(MakeLabel(options, 1032, "声控等级"), 1, 0);
    levels->addWidget(d->vox, 1, 1);
    levels->addWidget(MakeLabel(options, 1034, "发射限时[秒]"), 2, 0);
    levels->addWidget(d->txLimit, 2, 1);
    levels->addWidget(MakeLabel(options, 1036, "信道标志"), 3, 0);
    levels->addWidget(d->channelFlag, 3, 1);

    auto* switches = new QGridLayout;
    switches->addWidget(d->keyBeep, 0, 1);
    switches->addWidget(d->powerSave, 1, 1);
    switches->addWidget(d->busyLock, 2, 1);
    switches->addWidget(MakeLabel(options, 1040, "信道显示方式"), 3, 0);
    switches->addWidget(d->showChannel, 3, 1);
    switches->addWidget(MakeLabel(options, 1046, "背景灯"), 4, 0);
    switches->addWidget(d->backLight, 4, 1);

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
    const auto onList = [this](QComboBox* list, const char* name,
                               std::function<void(CTavrikDoc&, int)> store) {
        connect(list, &QComboBox::activated, this, [this, name, store](int position) {
            if (position < 0) {
                return;
            }
            CTavrikDoc& doc = d->Doc();
            EditStep(doc, name, [&] { store(doc, position); });
        });
    };
    onList(d->squelch, "Edit of squelch level", [](CTavrikDoc& doc, int p) { doc.SetSquelch(p); });
    onList(d->vox, "Edit of VOX level", [](CTavrikDoc& doc, int p) { doc.SetVox(p); });
    onList(d->txLimit, "Edit of transmit time limit",
           [](CTavrikDoc& doc, int p) { doc.SetTxLimit(p); });
    onList(d->channelFlag, "Edit of channel flag",
           [](CTavrikDoc& doc, int p) { doc.SetChannelFlag(p); });
    onList(d->showChannel, "Edit of channel display",
           [](CTavrikDoc& doc, int p) { doc.SetShowChannel(p); });
    onList(d->backLight, "Edit of back light", [](CTavrikDoc& doc, int p) { doc.SetBackLight(p); });
    onList(d->scanMode, "Edit of scan mode", [](CTavrikDoc& doc, int p) { doc.SetScanMode(p); });

    const auto onCheck = [this](QCheckBox* check, const char* name,
                                std::function<void(CTavrikDoc&, int)> store) {
        connect(check, &QCheckBox::clicked, this, [this, name, store](bool on) {
            CTavrikDoc& doc = d->Doc();
            EditStep(doc, name, [&] { store(doc, on ? 1 : 0); });
        });
    };
    onCheck(d->busyLock, "Edit of busy lock", [](CTavrikDoc& doc, int on) { doc.SetBusyLock(on); });
    onCheck(d->keyBeep, "Edit of key beep", [](CTavrikDoc& doc, int on) { doc.SetKeyBeep(on); });
    onCheck(d->powerSave, "Edit of power save",
            [](CTavrikDoc& doc, int on) { doc.SetPowerSave(on); });
    onCheck(d->priorityScan, "Edit of priority scan",
            [](CTavrikDoc& doc, int on) { doc.SetPriorityScan(on); });

    // The priority byte holds the chosen channel's number, not its place in the list:
    // the list has gaps wherever channels are empty.
    connect(d->priority, &QComboBox::activated, this, [this](int position) {
        if (position < 0) {
            return;
        }
        const int channel = d->priority->itemData(position).toInt();
        CTavrikDoc& doc = d->Doc();
        EditStep(doc, "Edit of priority channel", [&] { doc.SetPriorityChannel(channel); });
    });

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
        const CTavrikDoc::StepScope step(doc, "Change of frequency range");
        doc.DeleteContents();
        doc.SelectModel(position);
        doc.SetModifiedFlag(true);
        doc.RefreshViews();
    });
}

OptionPanel::~OptionPanel() {
    delete d;
}

void OptionPanel::Fill() {
    CTavrikDoc& doc = d->Doc();
    FillList(d->range, settings::ToQList(ReadFrequencyRangeTexts(doc.SettingsPath())),
             doc.FindModel());
    FillList(d->squelch, Digits(), doc.GetSquelch());
    FillList(d->vox, Digits(), doc.GetVox());
    FillList(d->txLimit,
             QStringList{ToQ(LookupText("IDS_OFF")), QStringLiteral("30"), QStringLiteral("60"),
                         QStringLiteral("90"), QStringLiteral("120"), QStringLiteral("150"),
                         QStringLiteral("180")},
             doc.GetTxLimit());
    FillList(d->channelFlag, LanguageList("ChannelFlag"), doc.GetChannelFlag());
    FillList(d->scanMode, LanguageList("ScanMode"), doc.GetScanMode());
    FillList(d->backLight, LanguageList("BackLight"), doc.GetBackLight());
    FillList(d->showChannel, LanguageList("ShowChannel"), doc.GetShowChannel());

    const auto setCheck = [](QCheckBox* check, int on) {
        const QSignalBlocker block(check);
        check->setChecked(on != 0);
    };
    setCheck(d->busyLock, doc.GetBusyLock());
    setCheck(d->keyBeep, doc.GetKeyBeep());
    setCheck(d->powerSave, doc.GetPowerSave());
    setCheck(d->priorityScan, doc.GetPriorityScan());

    FillPriorityList();
}

void OptionPanel::FillPriorityList() {
    CTavrikDoc& doc = d->Doc();
    const QSignalBlocker block(d->priority);
    d->priority->clear();
    d->priority->addItem(ToQ(LookupText("IDS_OFF")), 0);
    for (int n = 1; n <= kChannelCount; ++n) {
        if (!doc.IsRxEmpty(n)) {
            d->priority->addItem(QString::number(n), n);
        }
    }
    int channel = doc.GetPriorityChannel();
    if (channel != 0 && doc.IsRxEmpty(channel)) {
        // The chosen channel was cleared: priority is off again. Not a user edit, so the
        // modified flag stays as it is.
        doc.SetPriorityChannel(0);
        channel = 0;
    }
    const int position = d->priority->findData(channel);
    d->priority->setCurrentIndex(position >= 0 ? position : 0);
}

}  // namespace tavrik::gui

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
#include "image/model_table.h"
#include "image/tavrik_doc.h"
#include "settings/settings_common.h"
#include "settings/settings_panels.h"

namespace tavrik::gui {

using settings::EditStep;
using settings::FillList;
using settings::SelectQuietly;
using settings::ToQ;

// The panel's controls, kept out of the header. The pointers only refer to the widgets: their Qt
// parents own and delete them. The shell is held by reference and must outlive the panel.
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

// Each text equals its own index, so a level from 0 to 9 can be stored and selected as a list
// position without conversion.
QStringList Digits() {
    QStringList items;
    for (int i = 0; i <= 9; ++i) {
        items << QString::number(i);
    }
    return items;
}

// The section is asked for again at each call, so a refill after a change of language brings the
// new texts.
QStringList LanguageList(const char* section) {
    return settings::ToQList(profile::ReadList(section, settings::kListCapacity, LanguagePath()));
}

}  // namespace

// Builds the three groups, then connects the controls. The lists stay empty here; Fill, which the
// main form calls on each update, gives them their items and selections.
OptionPanel::OptionPanel(Shell& shell, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(shell)) {
    // Model information above scan information at the left, optional functions at the right.
    QGroupBox* model = MakeGroup(this, 1020, "机型信息");
    d->range = MakeList(model, 1022);
    // Replaces the six characters set by MakeList, as this list shows whole frequency ranges.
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
    // Qt's default Tab order is the order of creation, so these controls are made in the order
    // they are laid out: down the left column, then down the right. Moving a line here moves its
    // control in the keyboard order too.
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
                               std::function<void(RadioImage&, int)> store) {
        // The handler runs long after onList has returned, so it holds its own copies of the store
        // function and the name pointer. The name must therefore be a string literal or something
        // else that lives as long as the panel.
        connect(list, &QComboBox::activated, this, [this, name, store](int position) {
            if (position < 0) {
                return;
            }
            CTavrikDoc& doc = d->Doc();
            // The list position itself is handed to the store function, so the order of the items
            // Fill supplies must match the values of the field.
            EditStep(doc, name, [&](RadioImage& image) { store(image, position); });
        });
    };
    onList(d->squelch, "Edit of squelch level",
           [](RadioImage& image, int p) { image.SetSquelch(p); });
    onList(d->vox, "Edit of VOX level", [](RadioImage& image, int p) { image.SetVox(p); });
    // The stored value is the position and not the seconds: picking "90" stores 3.
    onList(d->txLimit, "Edit of transmit time limit",
           [](RadioImage& image, int p) { image.SetTxLimit(p); });
    onList(d->channelFlag, "Edit of channel flag",
           [](RadioImage& image, int p) { image.SetChannelFlag(p); });
    onList(d->showChannel, "Edit of channel display",
           [](RadioImage& image, int p) { image.SetShowChannel(p); });
    onList(d->backLight, "Edit of back light",
           [](RadioImage& image, int p) { image.SetBackLight(p); });
    onList(d->scanMode, "Edit of scan mode",
           [](RadioImage& image, int p) { image.SetScanMode(p); });

    const auto onCheck = [this](QCheckBox* check, const char* name,
                                std::function<void(RadioImage&, int)> store) {
        // The clicked signal comes from the user's action and not from setChecked, so a refill
        // does not reach this handler. The field receives 1 for on and 0 for off.
        connect(check, &QCheckBox::clicked, this, [this, name, store](bool on) {
            CTavrikDoc& doc = d->Doc();
            EditStep(doc, name, [&](RadioImage& image) { store(image, on ? 1 : 0); });
        });
    };
    onCheck(d->busyLock, "Edit of busy lock",
            [](RadioImage& image, int on) { image.SetBusyLock(on); });
    onCheck(d->keyBeep, "Edit of key beep",
            [](RadioImage& image, int on) { image.SetKeyBeep(on); });
    onCheck(d->powerSave, "Edit of power save",
            [](RadioImage& image, int on) { image.SetPowerSave(on); });
    onCheck(d->priorityScan, "Edit of priority scan",
            [](RadioImage& image, int on) { image.SetPriorityScan(on); });

    // The priority byte holds the chosen channel's number, not its place in the list:
    // the list has gaps wherever channels are empty.
    connect(d->priority, &QComboBox::activated, this, [this](int position) {
        if (position < 0) {
            return;
        }
        // With channels 1, 4 and 9 in use, the list is Off, 1, 4, 9; picking position 2 stores
        // channel 4, and Off stores 0.
        const int channel = d->priority->itemData(position).toInt();
        CTavrikDoc& doc = d->Doc();
        EditStep(doc, "Edit of priority channel",
                 [&](RadioImage& image) { image.SetPriorityChannel(channel); });
    });

    connect(d->range, &QComboBox::activated, this, [this](int position) {
        CTavrikDoc& doc = d->Doc();
        // Picking the range already in force ends here, so the user is not asked to clear the
        // channels for no change. The index is also kept for putting the list back if the answer
        // is no.
        const int current = doc.FindModel();
        if (position < 0 || position == current) {
            return;
        }
        if (!AskRangeChange(this)) {
            // The box already shows the range just picked; it goes back to the one the document
            // still has, without any signal.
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

// Out of line: Impl is complete only here.
OptionPanel::~OptionPanel() = default;

// Brings each control in line with the image without recording an edit. Lists whose texts are
// unchanged keep their items and only have their selection set. A value with no matching item
// shows as no selection, and the image keeps it.
void OptionPanel::Fill() {
    CTavrikDoc& doc = d->Doc();
    // The position in this list is the model index: FindModel gives the one to select, and the
    // range handler passes the picked one to SelectModel.
    FillList(d->range, settings::ToQList(ReadFrequencyRangeTexts(doc.SettingsPath())),
             doc.FindModel());
    FillList(d->squelch, Digits(), doc.Image().GetSquelch());
    FillList(d->vox, Digits(), doc.Image().GetVox());
    // Off is position 0 and each later step adds 30 seconds, so a stored 4 selects "120". A new
    // entry in the middle would shift the meaning of the values after it.
    FillList(d->txLimit,
             QStringList{ToQ(LookupText("IDS_OFF")), QStringLiteral("30"), QStringLiteral("60"),
                         QStringLiteral("90"), QStringLiteral("120"), QStringLiteral("150"),
                         QStringLiteral("180")},
             doc.Image().GetTxLimit());
    // How many items this list and the three below have depends on the language file. If a section
    // has fewer items than the stored value needs, the list is left without a selection.
    FillList(d->channelFlag, LanguageList("ChannelFlag"), doc.Image().GetChannelFlag());
    FillList(d->scanMode, LanguageList("ScanMode"), doc.Image().GetScanMode());
    FillList(d->backLight, LanguageList("BackLight"), doc.Image().GetBackLight());
    FillList(d->showChannel, LanguageList("ShowChannel"), doc.Image().GetShowChannel());

    const auto setCheck = [](QCheckBox* check, int on) {
        const QSignalBlocker block(check);
        // Any value other than 0 shows as checked. A stored 3 would look like 1 and stay 3 until
        // the user clicks the box.
        check->setChecked(on != 0);
    };
    setCheck(d->busyLock, doc.Image().GetBusyLock());
    setCheck(d->keyBeep, doc.Image().GetKeyBeep());
    setCheck(d->powerSave, doc.Image().GetPowerSave());
    setCheck(d->priorityScan, doc.Image().GetPriorityScan());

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

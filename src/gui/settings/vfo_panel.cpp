// One VFO panel: receive and transmit frequency, tones, power, bandwidth and step of a VFO
// record. A typed frequency reaches the image when its edit is left (focus out or Enter).
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "common/input_guards.h"
#include "common/shell.h"
#include "common/sized_list.h"
#include "common/tone_list.h"
#include "common/translate.h"
#include "i18n/app_paths.h"
#include "i18n/language.h"
#include "i18n/profile.h"
#include "image/codecs.h"
#include "image/tavrik_doc.h"
#include "image/vfo_rules.h"
#include "settings/settings_common.h"
#include "settings/settings_panels.h"

namespace tavrik::gui {

using settings::EditStep;
using settings::FillList;
using settings::ToQ;

namespace {

constexpr int kFrequencyTextLimit = 9;

// Control numbers of one panel; the two panels differ only in these.
struct VfoIds {
    int group;
    int rxLabel, rx, txLabel, tx;
    int decodeLabel, decode, encodeLabel, encode;
    int powerLabel, power, wideLabel, wide, stepLabel, step;
    const char* title;
};

constexpr VfoIds kVfoAIds{1177, 1093, 1094, 1095, 1096, 1097, 1098, 1099,
                          1100, 1101, 1102, 1105, 1106, 1109, 1110, "VFO频率"};
constexpr VfoIds kVfoBIds{1178, 1103, 1104, 1107, 1108, 1119, 1120, 1111,
                          1112, 1113, 1114, 1115, 1116, 1117, 1118, "UFO频率"};

}  // namespace

struct VfoPanel::Impl : QObject {
    Shell& shell;
    const int record;
    QLineEdit* rx = nullptr;
    QLineEdit* tx = nullptr;
    QComboBox* decode = nullptr;
    QComboBox* encode = nullptr;
    QComboBox* power = nullptr;
    QComboBox* wide = nullptr;
    QComboBox* step = nullptr;

    Impl(Shell& s, int r) : shell(s), record(r) {}
    CTavrikDoc& Doc() { return shell.Document(); }

    // The texts the edits were last given from the image.
    QString shownRx;
    QString shownTx;

    void Show() {
        const vfo::VfoTexts texts = vfo::ShowVfo(Doc().Image(), record);
        shownRx = ToQ(texts.rx);
        shownTx = ToQ(texts.tx);
        rx->setText(shownRx);
        tx->setText(shownTx);
    }

    void Leave(QLineEdit* edit) {
        CTavrikDoc& doc = Doc();
        const bool receive = edit == rx;
        // An edit left as it was shown stores nothing: the rules below would put a
        // default edge into an empty transmit field (a receive-only VFO would transmit)
        // and snap a frequency read from a radio onto the raster.
        if (edit->text() == (receive ? shownRx : shownTx)) {
            return;
        }
        const std::optional<std::string> text =
            vfo::LeaveText(doc.Image(), record, edit->text().toStdString());
        const char* name =
            receive ? "Edit of VFO receive frequency" : "Edit of VFO transmit frequency";
        if (!text) {
            // This model has no such VFO: its field is emptied, which is no edit of the
            // user's, so it is neither an undo step nor a reason to save.
            edit->clear();
            doc.EmptyVfoField(record, receive);
            return;
        }
        edit->setText(ToQ(*text));
        EditStep(doc, name, [&](RadioImage& image) {
            vfo::CommitVfo(image, record, rx->text().toStdString(), tx->text().toStdString());
        });
        Show();
    }

    // Focus out covers Tab and clicks elsewhere; a popup menu of the edit is no leaving,
    // and a form that is hidden or being torn down has nothing left to commit.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusOut && (watched == rx || watched == tx)) {
            auto* edit = static_cast<QLineEdit*>(watched);
            if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason &&
                edit->isVisible()) {
                Leave(edit);
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

VfoPanel::VfoPanel(Shell& shell, int record, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Impl>(shell, record)) {
    const VfoIds& ids = record == kVfoA ? kVfoAIds : kVfoBIds;
    auto* group = new QGroupBox(QString::fromUtf8(ids.title), this);
    SetCtrlId(group, ids.group);
    auto* grid = new QGridLayout(group);
    int row = 0;
    const auto addRow = [&](int labelId, const char* text, QWidget* field, int fieldId) {
        auto* label = new QLabel(QString::fromUtf8(text), group);
        SetCtrlId(label, labelId);
        SetCtrlId(field, fieldId);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        ++row;
    };
    const auto makeEdit = [&] {
        auto* edit = new QLineEdit(group);
        // Digits and at most one point, as the radio's frequency texts are written.
        GuardFrequencyInput(edit, kFrequencyTextLimit);
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("000.000000")));
        edit->installEventFilter(d.get());
        return edit;
    };
    d->rx = makeEdit();
    d->tx = makeEdit();
    // A fixed width whatever the items, without making the popups before they are opened.
    const auto makeList = [group] { return new SizedList(SizedList::Width::MinimumLength, group); };
    d->decode = makeList();
    d->encode = makeList();
    d->power = makeList();
    d->wide = makeList();
    d->step = makeList();
    for (QComboBox* list : {d->decode, d->encode, d->power, d->wide, d->step}) {
        list->setMinimumContentsLength(6);
        GuardListWheel(list);
    }
    addRow(ids.rxLabel, "接收频率", d->rx, ids.rx);
    addRow(ids.txLabel, "发射频率", d->tx, ids.tx);
    addRow(ids.decodeLabel, "CTC/DCS解码", d->decode, ids.decode);
    addRow(ids.encodeLabel, "CTC/DCS编码", d->encode, ids.encode);
    addRow(ids.powerLabel, "功率", d->power, ids.power);
    addRow(ids.wideLabel, "宽/窄", d->wide, ids.wide);
    addRow(ids.stepLabel, "步进", d->step, ids.step);
    grid->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(group);

    for (QLineEdit* edit : {d->rx, d->tx}) {
        connect(edit, &QLineEdit::returnPressed, d.get(), [this, edit] { d->Leave(edit); });
    }
    const auto onList = [this](QComboBox* list, const char* name,
                               void (*store)(RadioImage&, int, int)) {
        connect(list, &QComboBox::activated, d.get(), [this, name, store](int position) {
            if (position < 0) {
                return;
            }
            CTavrikDoc& doc = d->Doc();
            EditStep(doc, name, [&](RadioImage& image) { store(image, d->record, position); });
        });
    };
    onList(d->decode, "Edit of VFO decode tone",
           [](RadioImage& image, int r, int p) { image.SetToneCode(r, true, p); });
    onList(d->encode, "Edit of VFO encode tone",
           [](RadioImage& image, int r, int p) { image.SetToneCode(r, false, p); });
    onList(d->power, "Edit of VFO power",
           [](RadioImage& image, int r, int p) { image.SetHighPower(r, p); });
    onList(d->wide, "Edit of VFO bandwidth",
           [](RadioImage& image, int r, int p) { image.SetWide(r, p); });
    // A new step leaves the stored frequencies alone until an edit is left again.
    onList(d->step, "Edit of VFO step",
           [](RadioImage& image, int r, int p) { image.SetStep(r, p); });
}

// Out of line: Impl is complete only here.
VfoPanel::~VfoPanel() = default;

void VfoPanel::Fill() {
    CTavrikDoc& doc = d->Doc();
    const int record = d->record;
    for (QComboBox* list : {d->decode, d->encode}) {
        const QSignalBlocker block(list);
        FillToneList(list);
        list->setCurrentIndex(doc.Image().GetToneCode(record, list == d->decode));
    }
    FillList(d->power, QStringList{ToQ(LookupText("IDS_LOW")), ToQ(LookupText("IDS_HIGH"))},
             doc.Image().GetHighPower(record));
    FillList(d->wide, QStringList{ToQ(LookupText("IDS_NARROW")), ToQ(LookupText("IDS_WIDE"))},
             doc.Image().GetWide(record));
    d->Show();
    FillList(d->step,
             settings::ToQList(profile::ReadList("Step", settings::kListCapacity, LanguagePath())),
             doc.Image().GetStep(record));
}

}  // namespace tavrik::gui

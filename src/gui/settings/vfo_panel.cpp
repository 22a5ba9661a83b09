// SPDX-License-Identifier: GPL-3.0-or-later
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
#include <utility>
#include <vector>

#include "common/input_guards.h"
#include "common/shell.h"
#include "common/sized_list.h"
#include "common/tone_list.h"
#include "common/translate.h"
#include "i18n/app_paths.h"
#include "i18n/language.h"
#include "i18n/profile.h"
#include "image/codecs.h"
#include "image/fields.h"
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

// The group's control number and built-in title; its fields' numbers are in the field table.
struct VfoGroup {
    int id;
    const char* title;
};
constexpr VfoGroup kVfoAGroup{1177, "VFO频率"};
constexpr VfoGroup kVfoBGroup{1178, "UFO频率"};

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
    QGroupBox* group = nullptr;
    // The fields in the field table's order, with their labels.
    std::vector<std::pair<QLabel*, QWidget*>> rows;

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
        const StepName name =
            fields::EditStep(receive ? fields::Vfo("rx_freq") : fields::Vfo("tx_freq"));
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
    const VfoGroup& ids = record == kVfoA ? kVfoAGroup : kVfoBGroup;
    const size_t side = record == kVfoA ? 0 : 1;
    auto* group = new QGroupBox(QString::fromUtf8(ids.title), this);
    d->group = group;
    SetCtrlId(group, ids.id);
    auto* grid = new QGridLayout(group);
    const auto makeEdit = [&] {
        auto* edit = new QLineEdit(group);
        // Digits and at most one point, as the radio's frequency texts are written.
        GuardFrequencyInput(edit, kFrequencyTextLimit);
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("000.000000")));
        edit->installEventFilter(d.get());
        return edit;
    };
    // A fixed width whatever the items, without making the popups before they are opened.
    const auto makeList = [group] {
        auto* list = new SizedList(SizedList::Width::MinimumLength, group);
        list->setMinimumContentsLength(6);
        GuardListWheel(list);
        return list;
    };
    int row = 0;
    for (const fields::VfoField& f : fields::VfoFields()) {
        QWidget* field = nullptr;
        if (f.codec == fields::Codec::Frequency) {
            QLineEdit* edit = makeEdit();
            (f.id == "rx_freq" ? d->rx : d->tx) = edit;
            field = edit;
        } else {
            QComboBox* list = makeList();
            field = list;
            if (f.codec == fields::Codec::Tone) {
                (f.id == "rx_tone" ? d->decode : d->encode) = list;
            } else if (f.id == "power") {
                d->power = list;
            } else if (f.id == "bandwidth") {
                d->wide = list;
            } else {
                d->step = list;
            }
        }
        auto* label = new QLabel(QString::fromUtf8(f.builtIn.data()), group);
        SetCtrlId(label, f.labelIds[side]);
        SetCtrlId(field, f.controlIds[side]);
        label->setBuddy(field);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        d->rows.emplace_back(label, field);
        ++row;
    }
    grid->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(group);

    for (QLineEdit* edit : {d->rx, d->tx}) {
        connect(edit, &QLineEdit::returnPressed, d.get(), [this, edit] { d->Leave(edit); });
    }
    const auto onList = [this](QComboBox* list, const fields::VfoField& f) {
        connect(list, &QComboBox::activated, d.get(), [this, &f](int position) {
            if (position < 0) {
                return;
            }
            // A new step leaves the stored frequencies alone until an edit is left again.
            EditStep(d->Doc(), fields::EditStep(f),
                     [&](RadioImage& image) { fields::Set(image, d->record, f, position); });
        });
    };
    onList(d->decode, fields::Vfo("rx_tone"));
    onList(d->encode, fields::Vfo("tx_tone"));
    onList(d->power, fields::Vfo("power"));
    onList(d->wide, fields::Vfo("bandwidth"));
    onList(d->step, fields::Vfo("step"));
}

void VfoPanel::Translate() {
    // Both panels have the same labels: the name says which VFO it is.
    const QString title = settings::AccessibleText(d->group->title());
    for (const auto& [label, field] : d->rows) {
        field->setAccessibleName(title + QLatin1Char(' ') +
                                 settings::AccessibleText(label->text()));
    }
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

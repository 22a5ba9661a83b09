// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/import_placement.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QVBoxLayout>

#include "common/message_box.h"
#include "common/translate.h"
#include "image/radio_image.h"

namespace tavrik::gui {
namespace {

// The accessible name of a control whose text carries a mnemonic: the text without it.
QString Spoken(QString text) {
    // Removes a mnemonic in brackets whole, then any plain marker: "Open(&O)" becomes "Open" and
    // "First &channel:" becomes "First channel:". In the other order "(O)" would be left behind.
    text.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
    return text.remove(QLatin1Char('&'));
}

QRadioButton* Choice(QWidget* parent, const QString& text, const char* objectName) {
    auto* button = new QRadioButton(text, parent);
    button->setObjectName(QLatin1String(objectName));
    button->setAccessibleName(Spoken(text));
    return button;
}

}  // namespace

// Builds the three choices as children of the dialog; Qt keeps radio buttons with one parent
// exclusive, so no button group is needed and Placement() can test them one by one.
ImportPlacementDialog::ImportPlacementDialog(const RadioImage& image, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("tavrikImportPlacement"));
    setWindowTitle(Text("IDS_PLACE_TITLE", "Import channel list"));
    auto* layout = new QVBoxLayout(this);
    auto* intro =
        new QLabel(Text("IDS_PLACE_INTRO", "Where should the channels of the list go?"), this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    // Used twice: its size goes into the second choice's text, its first entry into the channel
    // field.
    const std::vector<int> empty = EmptyChannels(image);
    m_atLocations =
        Choice(this, Text("IDS_PLACE_LOCATIONS", "&At the channel numbers of its Location column"),
               "placeAtLocations");
    m_firstEmpty = Choice(this,
                          Text("IDS_PLACE_FIRST_EMPTY",
                               "Into the first &empty channels, in the list's order (%1 empty)")
                              .arg(empty.size()),
                          "placeFirstEmpty");
    m_startingAt = Choice(this,
                          Text("IDS_PLACE_STARTING",
                               "Into channels &starting at a channel, in the list's "
                               "order, replacing what they hold"),
                          "placeStartingAt");
    for (QRadioButton* button : {m_atLocations, m_firstEmpty, m_startingAt}) {
        // Gives a screen reader the question along with each answer.
        button->setAccessibleDescription(intro->text());
        layout->addWidget(button);
    }

    auto* row = new QHBoxLayout;
    row->addSpacing(24);
    m_firstLabel = new QLabel(Text("IDS_PLACE_FIRST", "First &channel:"), this);
    m_first = new QSpinBox(this);
    m_first->setObjectName(QStringLiteral("placeFirstChannel"));
    m_first->setRange(1, kChannelCount);
    // With channels 5 and 9 empty the field offers 5; with none empty it falls back to 1, the
    // lowest value allowed.
    m_first->setValue(empty.empty() ? 1 : empty.front());
    m_first->setAccessibleName(Spoken(m_firstLabel->text()));
    // Makes the label's mnemonic move the focus to the number field.
    m_firstLabel->setBuddy(m_first);
    row->addWidget(m_firstLabel);
    row->addWidget(m_first);
    row->addStretch();
    layout->addLayout(row);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(ControlText(1, "OK"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel =
        buttons->addButton(ControlText(2, "Cancel"), QDialogButtonBox::RejectRole);
    ok->setAccessibleName(Spoken(ok->text()));
    cancel->setAccessibleName(Spoken(cancel->text()));
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // The channel only means something for its own choice.
    auto follow = [this] {
        const bool on = m_startingAt->isChecked();
        m_first->setEnabled(on);
        m_firstLabel->setEnabled(on);
    };
    // Picking another choice unchecks this one, which also fires toggled, so one connection covers
    // both directions.
    connect(m_startingAt, &QRadioButton::toggled, this, follow);
    m_atLocations->setChecked(true);
    m_atLocations->setFocus();
    // Needed once by hand: checking the first choice does not toggle m_startingAt, so the field
    // would otherwise start enabled.
    follow();
}

// Anything but the two list-order choices means the Location column. The channel number is read
// only for the choice it belongs to, so a value left in the disabled field has no effect.
ImportPlacement ImportPlacementDialog::Placement() const {
    if (m_firstEmpty->isChecked()) {
        return ImportPlacement::FirstEmpty();
    }
    if (m_startingAt->isChecked()) {
        return ImportPlacement::StartingAt(m_first->value());
    }
    return ImportPlacement::AtLocations();
}

// Runs the dialog modally and reads the choice while its widgets still exist. Cancelling gives an
// empty optional, which callers must test before using the placement.
std::optional<ImportPlacement> AskImportPlacement(QWidget* parent, const RadioImage& image) {
    ImportPlacementDialog dialog(image, parent);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.Placement();
}

}  // namespace tavrik::gui

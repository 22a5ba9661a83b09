// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/fill_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "common/message_box.h"
#include "common/translate.h"
#include "i18n/language.h"
#include "image/codecs.h"

namespace tavrik::gui {
namespace {

// A frequency as the cell editors take it: MHz with at most five decimals, the decimal
// mark a point or a comma.
QValidator* FrequencyValidator(QObject* parent) {
    // "145", "145." and "145,50000" pass; "1455" and "145.123456" cannot be typed. An empty field
    // is possible while editing, which is why UpdateOk tests for it.
    return new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\d{1,3}([.,]\\d{0,5})?")), parent);
}

}  // namespace

// Everything but Yes counts as a refusal, closing the box included, because only the Yes button is
// compared.
bool AskFillQuestion(QWidget* parent, const QString& text, const char* objectName) {
    QMessageBox box(QMessageBox::Question, Text("IDS_PROMPT"), text, QMessageBox::NoButton, parent);
    QPushButton* yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
    box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    // Enter therefore answers Yes.
    box.setDefaultButton(yes);
    box.setObjectName(QString::fromLatin1(objectName));
    box.exec();
    return box.clickedButton() == yes;
}

FillDialog::FillDialog(const RadioImage& image, std::vector<int> channels, QWidget* parent)
    : QDialog(parent), m_image(image), m_channels(std::move(channels)) {
    setObjectName(QStringLiteral("tavrikFillDialog"));
    setWindowTitle(Text("IDS_FILL_TITLE"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(Text("IDS_FILL_INTRO").arg(static_cast<int>(m_channels.size())), this));
    auto* form = new QFormLayout;
    // The parameter channels has been moved from by now, so only m_channels may be read. Zero
    // stands for an empty list.
    const int first = m_channels.empty() ? 0 : m_channels.front();
    // Offers the first channel's receive frequency, or GetLimitText(0) when that channel is empty.
    // Testing first == 0 before IsRxEmpty keeps channel 0 from being asked for.
    m_start = new QLineEdit(QString::fromStdString(first == 0 || image.IsRxEmpty(first)
                                                       ? image.GetLimitText(0)
                                                       : image.GetFreqText(first, true)),
                            this);
    m_start->setObjectName(QStringLiteral("fillStart"));
    m_start->setValidator(FrequencyValidator(m_start));
    m_step = new QLineEdit(QStringLiteral("12.5"), this);
    m_step->setObjectName(QStringLiteral("fillStep"));
    // Unlike the frequency fields, the step takes only a point and at most two decimals: "6.25"
    // passes, "12,5" does not.
    m_step->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\d{1,6}(\\.\\d{0,2})?")), m_step));
    m_direction = new QComboBox(this);
    m_direction->setObjectName(QStringLiteral("fillDirection"));
    // The order is fixed: Plan() passes the index on as the direction, and index 0 is the one
    // without an offset.
    m_direction->addItems(
        {Text("IDS_FILL_SIMPLEX"), Text("IDS_FILL_MINUS"), Text("IDS_FILL_PLUS")});
    m_offset = new QLineEdit(QStringLiteral("0.6"), this);
    m_offset->setObjectName(QStringLiteral("fillOffset"));
    m_offset->setValidator(FrequencyValidator(m_offset));
    // The direction starts at index 0, so the offset starts disabled, though already filled in.
    m_offset->setEnabled(false);
    form->addRow(Text("IDS_FILL_START"), m_start);
    form->addRow(Text("IDS_FILL_STEP"), m_step);
    form->addRow(Text("IDS_FILL_DIRECTION"), m_direction);
    form->addRow(Text("IDS_FILL_OFFSET"), m_offset);
    layout->addLayout(form);
    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("fillProblem"));
    m_problem->setTextFormat(Qt::PlainText);
    m_problem->setWordWrap(true);
    m_problem->hide();
    layout->addWidget(m_problem);
    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(ControlText(1, "OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(ControlText(2, "Cancel"), QDialogButtonBox::RejectRole);
    // accept is virtual, so this runs FillDialog::accept with its checks.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Switching the field off keeps its text, so going back to a shifted direction finds the old
    // offset again.
    connect(m_direction, &QComboBox::currentIndexChanged, this, [this](int i) {
        m_offset->setEnabled(i != 0);
        UpdateOk();
    });
    for (QLineEdit* field : {m_start, m_step, m_offset}) {
        connect(field, &QLineEdit::textChanged, this, &FillDialog::UpdateOk);
    }
    // The fields got their first values before the signals were connected, so the button's state
    // has to be worked out once by hand.
    UpdateOk();
}

// Checks only what can be seen from the fields; whether the frequencies can be stored is tried in
// accept(). A negative result from ParseStepKHz marks a step that cannot be used, while zero
// passes.
void FillDialog::UpdateOk() {
    const bool offsetOk = m_direction->currentIndex() == 0 || !m_offset->text().isEmpty();
    m_ok->setEnabled(!m_start->text().isEmpty() &&
                     channel::ParseStepKHz(m_step->text().toStdString()) >= 0 && offsetOk);
}

// The fill is tried on trial, which is discarded, so nothing is stored from here: the outcome only
// decides whether the dialog may close.
void FillDialog::accept() {
    RadioImage trial = m_image;
    const channel::FillResult result = channel::FillFrequencies(trial, m_channels, Plan());
    if (result.fault != channel::FillFault::None) {
        // Passes on the channel and frequency that stopped the fill. The dialog stays open with
        // the message, so the entries can be corrected.
        const channel::FrequencyRefusal refusal{result.channel, result.fault, result.frequency,
                                                result.transmit};
        m_problem->setText(QString::fromStdString(
            ErrorText(channel::CopyRefused(m_image, channel::CopyCommand::Fill, {refusal}))));
        m_problem->show();
        // The message label has just become visible and needs room.
        adjustSize();
        return;
    }
    // Clears away the message of an earlier attempt before a question may appear.
    m_problem->hide();
    std::vector<int> programmed;
    // A channel counts as programmed when its receive frequency is set. If none is, the dialog
    // closes without asking.
    for (int n : m_channels) {
        if (!m_image.IsRxEmpty(n)) {
            programmed.push_back(n);
        }
    }
    if (!programmed.empty()) {
        // For channels 5, 6 and 7 with only 6 programmed the question names channel 6; with 5 and
        // 6 programmed it says 2 of the 3.
        const QString question =
            programmed.size() == 1
                ? Text("IDS_FILL_OVERWRITE_ONE",
                       "Channel %1 is already programmed: its receive and transmit frequencies "
                       "will be replaced (its tones, bandwidth, power and name stay).\n\nFill "
                       "it all the same?")
                      .arg(programmed.front())
                : Text("IDS_FILL_OVERWRITE",
                       "%1 of the %2 channels are already programmed: their receive and "
                       "transmit frequencies will be replaced (their tones, bandwidth, power "
                       "and name stay).\n\nFill them all the same?")
                      .arg(static_cast<int>(programmed.size()))
                      .arg(static_cast<int>(m_channels.size()));
        if (!AskFillQuestion(this, question, "tavrikFillOverwrite")) {
            return;
        }
    }
    // The base version is named because a plain accept() would call this method again.
    QDialog::accept();
}

// Reads the fields afresh on each call, so the plan tried in accept() and one taken after it are
// the same as long as the fields are not changed.
channel::FillPlan FillDialog::Plan() const {
    channel::FillPlan plan;
    plan.start = ParseFrequency(m_start->text().toStdString());
    plan.step = channel::ParseStepKHz(m_step->text().toStdString());
    plan.direction = m_direction->currentIndex();
    // The disabled field may still hold text such as "0.6"; for direction 0 it is ignored and the
    // offset is 0.
    plan.offset = plan.direction == 0 ? 0 : ParseFrequency(m_offset->text().toStdString());
    return plan;
}

}  // namespace tavrik::gui

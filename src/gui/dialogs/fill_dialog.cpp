/*
 * Asks for the values of a frequency fill and hands them over as a FillPlan. Validators limit what
 * can be typed, while UpdateOk, called on every change of a field or of the direction, decides
 * whether OK may be pressed. Plan parses the fields only when it is called, so it belongs after
 * acceptance, when OK has vouched for the step and the required fields are not empty.
 */
#include "dialogs/fill_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "common/message_box.h"
#include "image/codecs.h"

namespace tavrik::gui {
namespace {

// A frequency as the cell editors take it: MHz with at most five decimals.
QValidator* FrequencyValidator(QObject* parent) {
    // The validator matches the whole text: "145.12345" and "145." pass, while a fourth digit
    // before the point or a sixth after it cannot be typed.
    return new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\d{1,3}(\\.\\d{0,5})?")), parent);
}

}  // namespace

FillDialog::FillDialog(const QString& start, int count, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("tavrikFillDialog"));
    setWindowTitle(Text("IDS_FILL_TITLE"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(Text("IDS_FILL_INTRO").arg(count), this));
    auto* form = new QFormLayout;
    m_start = new QLineEdit(start, this);
    m_start->setObjectName(QStringLiteral("fillStart"));
    m_start->setValidator(FrequencyValidator(m_start));
    m_step = new QLineEdit(QStringLiteral("12.5"), this);
    m_step->setObjectName(QStringLiteral("fillStep"));
    m_step->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\d{1,6}(\\.\\d{0,2})?")), m_step));
    m_direction = new QComboBox(this);
    m_direction->setObjectName(QStringLiteral("fillDirection"));
    m_direction->addItems(
        {Text("IDS_FILL_SIMPLEX"), Text("IDS_FILL_MINUS"), Text("IDS_FILL_PLUS")});
    m_offset = new QLineEdit(QStringLiteral("0.6"), this);
    m_offset->setObjectName(QStringLiteral("fillOffset"));
    m_offset->setValidator(FrequencyValidator(m_offset));
    // The direction starts at index 0, simplex, which uses no offset; the handler below enables
    // the field for the other two.
    m_offset->setEnabled(false);
    form->addRow(Text("IDS_FILL_START"), m_start);
    form->addRow(Text("IDS_FILL_STEP"), m_step);
    form->addRow(Text("IDS_FILL_DIRECTION"), m_direction);
    form->addRow(Text("IDS_FILL_OFFSET"), m_offset);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(Text("IDS_CANCEL"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    connect(m_direction, &QComboBox::currentIndexChanged, this, [this](int i) {
        m_offset->setEnabled(i != 0);
        UpdateOk();
    });
    for (QLineEdit* field : {m_start, m_step, m_offset}) {
        connect(field, &QLineEdit::textChanged, this, &FillDialog::UpdateOk);
    }
    // The start texts were set before the signals were connected, so the first state of OK has to
    // be worked out here.
    UpdateOk();
}

// An empty offset blocks OK only when a direction other than simplex is chosen. The step must also
// parse: ParseStepKHz gives a negative value for text it does not accept, and zero is allowed
// through.
void FillDialog::UpdateOk() {
    const bool offsetOk = m_direction->currentIndex() == 0 || !m_offset->text().isEmpty();
    m_ok->setEnabled(!m_start->text().isEmpty() &&
                     channel::ParseStepKHz(m_step->text().toStdString()) >= 0 && offsetOk);
}

channel::FillPlan FillDialog::Plan() const {
    channel::FillPlan plan;
    plan.start = ParseFrequency(m_start->text().toStdString());
    plan.step = channel::ParseStepKHz(m_step->text().toStdString());
    plan.direction = m_direction->currentIndex();
    // Simplex forces the offset to 0, because the disabled field still holds its text, such as the
    // initial "0.6".
    plan.offset = plan.direction == 0 ? 0 : ParseFrequency(m_offset->text().toStdString());
    return plan;
}

}  // namespace tavrik::gui

#include "editor/channel_model.h"

#include <QApplication>
#include <QPalette>

#include "i18n/app_paths.h"
#include "i18n/profile.h"
#include "image/tavrik_doc.h"

namespace tavrik::gui {
namespace {

// Column headers are read into 30-byte buffers.
constexpr int kHeaderCapacity = 30;

bool EqualsNoCase(const std::string& a, const std::string& b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

std::string StepName(int channel) {
    return "Edit of channel " + std::to_string(channel);
}

int RecordOffset(int channel) {
    return 16 * channel;
}

}  // namespace

ChannelModel::ChannelModel(CTavrikDoc& doc, QObject* parent)
    : QAbstractTableModel(parent), m_doc(doc) {}

int ChannelModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kChannelCount;
}

int ChannelModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant ChannelModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) {
        return {};
    }
    const int channel = ChannelOfRow(index.row());
    const int column = index.column();
    const ChannelCells& cells = Cells(channel);
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return QString::fromStdString(cells.text[column]);
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        case Qt::ForegroundRole:
            if (column != kNumber && cells.readOnly[column]) {
                return QApplication::palette().color(QPalette::Disabled, QPalette::Text);
            }
            return {};
        case Qt::BackgroundRole:
            if (column == kNumber || (column == kName && cells.nameColumnOff)) {
                return QApplication::palette().color(QPalette::Button);
            }
            return {};
        case kValueRole:
            switch (column) {
                case kRxTone:
                    return m_doc.GetToneCode(channel, true);
                case kTxTone:
                    return m_doc.GetToneCode(channel, false);
                case kBandwidth:
                    return m_doc.GetWide(channel);
                case kPower:
                    return m_doc.GetHighPower(channel);
                default:
                    return {};
            }
        default:
            return {};
    }
}

QVariant ChannelModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || section < 0) {
        return {};
    }
    if (orientation == Qt::Vertical) {
        return section + 1;
    }
    return section < kColumnCount ? m_headers[section] : QVariant();
}

Qt::ItemFlags ChannelModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        return Qt::ItemIsEnabled;
    }
    // The number cell is never edited, but it is selected with its row, so a selected row
    // shows as selected from end to end.
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == kNumber) {
        return f;
    }
    if (!Cells(ChannelOfRow(index.row())).readOnly[index.column()]) {
        f |= Qt::ItemIsEditable;
    }
    return f;
}

bool ChannelModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) {
        return false;
    }
    const int channel = ChannelOfRow(index.row());
    switch (index.column()) {
        case kRxFreq:
        case kTxFreq:
            CommitFrequency(channel, index.column() == kRxFreq, value.toString());
            return true;
        case kRxTone:
        case kTxTone:
            CommitTone(channel, index.column() == kRxTone, value.toInt());
            return true;
        case kBandwidth:
        case kPower:
            CommitChoice(channel, index.column(), value.toInt());
            return true;
        case kName:
            CommitName(channel, value.toString());
            return true;
        default:
            return false;
    }
}

void ChannelModel::ReadRow(int channel) {
    m_cells[RowOfChannel(channel)] = GetChannelCells(m_doc, channel, m_nameSwitch);
    // Showing the name keeps the name-present bit in step with the name. This is not an
    // edit: the modified flag stays as it is.
    UpdateNamePresent(m_doc, channel, m_nameSwitch);
}

void ChannelModel::Refill() {
    for (int c = 0; c < kColumnCount; ++c) {
        std::string text;
        profile::ReadString("ChText", "IDS_ChText" + std::to_string(c), "", &text, kHeaderCapacity,
                            LanguagePath());
        m_headers[c] = QString::fromStdString(text);
    }
    m_nameSwitch = ReadNameSwitch(SettingsPath());
    for (int channel = 1; channel <= kChannelCount; ++channel) {
        ReadRow(channel);
    }
    emit headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1);
    emit dataChanged(index(0, 0), index(kChannelCount - 1, kColumnCount - 1));
}

void ChannelModel::FillChannelRow(int channel) {
    if (channel < 1 || channel > kChannelCount) {
        return;
    }
    m_nameSwitch = ReadNameSwitch(SettingsPath());
    ReadRow(channel);
    const int row = RowOfChannel(channel);
    emit dataChanged(index(row, 0), index(row, kColumnCount - 1));
}

void ChannelModel::UpdateOffset(int channel, const std::string& rx, const std::string& tx) {
    if (rx.empty() && tx.empty()) {
        m_doc.SetShift(channel, 0);
        m_doc.SetFreqText(channel, false, "");
        return;
    }
    m_doc.SetTransmitOffset(channel, ParseFrequency(rx), ParseFrequency(tx));
}

void ChannelModel::ClearChannel(int channel) {
    m_doc.SetFreqText(channel, false, "");
    ImageBytes& image = m_doc.MutableImage();
    const int at = RecordOffset(channel);
    image[at + 4] = 0;      // rxTone
    image[at + 9] = 0;      // txTone
    image[at + 10] = 0xC0;  // wide, high power, no direction, normal polarity, no name
    m_doc.SetName(channel, NameBytes{0xFF, 0xFF, 0xFF, 0xFF});
}

void ChannelModel::FinishCommit(const ImageBytes& before, bool changed) {
    if (changed || m_doc.Image() != before) {
        m_doc.SetModifiedFlag(true);
    }
}

void ChannelModel::CommitFrequency(int channel, bool receiveColumn, const QString& typed) {
    const CTavrikDoc::StepScope step(m_doc, StepName(channel));
    const ImageBytes before = m_doc.Image();
    // Taken before anything is stored: a channel without an offset is being programmed.
    const bool programming = m_doc.IsOffsetEmpty(channel);

    std::string text = typed.toStdString();
    const int range = m_doc.CheckFrequency(text);
    if (range < 0) {
        text = m_doc.GetLimitText(0);
    } else if (range > 0) {
        text = m_doc.GetLimitText(1);
    }

    bool textChanged = false;
    if (receiveColumn) {
        textChanged = !EqualsNoCase(text, m_doc.GetFreqText(channel, true));
        m_doc.SetFreqText(channel, true, text);
        const std::string rx = m_doc.GetFreqText(channel, true);
        // The transmit frequency stays where it was; the offset follows the receive one.
        std::string tx = rx.empty() ? std::string() : Cells(channel).text[kTxFreq];
        UpdateOffset(channel, rx, tx);
        if (text.empty()) {
            ClearChannel(channel);
        }
        if (programming) {
            // A newly programmed channel is simplex.
            m_doc.SetFreqText(channel, true, rx);
            m_doc.SetFreqText(channel, false, "000.00000");
            tx = rx;
            UpdateOffset(channel, rx, tx);
        }
    } else {
        // The transmit frequency is snapped like a receive frequency, then only the offset
        // and the direction are kept.
        const std::string rx = m_doc.GetFreqText(channel, true);
        m_doc.SetFreqText(channel, true, text);
        const std::string tx = m_doc.GetFreqText(channel, true);
        m_doc.SetFreqText(channel, true, rx);
        UpdateOffset(channel, rx, tx);
        if (text.empty()) {
            // Receive-only: nothing is transmitted, so no transmit tone either.
            m_doc.SetToneCode(channel, false, 0);
        }
    }
    FinishCommit(before, textChanged);
    FillChannelRow(channel);
    if (m_afterFrequency) {
        m_afterFrequency();
    }
}

void ChannelModel::CommitTone(int channel, bool receive, int toneCode) {
    if (toneCode < 0 || toneCode >= kToneCodeCount) {
        return;
    }
    const CTavrikDoc::StepScope step(m_doc, StepName(channel));
    const ImageBytes before = m_doc.Image();
    m_doc.SetToneCode(channel, receive, toneCode);
    FinishCommit(before, false);
    FillChannelRow(channel);
}

void ChannelModel::CommitChoice(int channel, int column, int position) {
    if (position < 0 || (column != kBandwidth && column != kPower)) {
        return;
    }
    const CTavrikDoc::StepScope step(m_doc, StepName(channel));
    const ImageBytes before = m_doc.Image();
    if (column == kBandwidth) {
        m_doc.SetWide(channel, position);
    } else {
        m_doc.SetHighPower(channel, position);
    }
    FinishCommit(before, false);
    FillChannelRow(channel);
}

void ChannelModel::CommitName(int channel, const QString& text) {
    const NameBytes name = EncodeName(text.toStdString());
    if (name == m_doc.GetName(channel)) {
        return;
    }
    const CTavrikDoc::StepScope step(m_doc, StepName(channel));
    m_doc.SetName(channel, name);
    m_doc.SetNamePresent(channel, DecodeName(name.data()).empty() ? 0 : 1);
    m_doc.SetModifiedFlag(true);
    FillChannelRow(channel);
}

}  // namespace tavrik::gui

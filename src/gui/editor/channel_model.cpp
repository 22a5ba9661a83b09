// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/channel_model.h"

#include <sys/stat.h>

#include <QApplication>
#include <QPalette>

#include "i18n/app_paths.h"
#include "i18n/profile.h"
#include "image/channel_rules.h"
#include "image/tavrik_doc.h"

namespace tavrik::gui {
namespace {

// Column headers are read into 30-byte buffers.
constexpr int kHeaderCapacity = 30;

}  // namespace

// The model holds only a reference, so the document must outlive it. Nothing is read here: the
// headers stay empty until the first Refill, and a row's texts until a Refill or a FillChannelRow
// reaches it.
ChannelModel::ChannelModel(CTavrikDoc& doc, QObject* parent)
    : QAbstractTableModel(parent), m_doc(doc) {}

// The table is flat: a valid parent is a cell, and cells have no children, so the count is 0 for
// it.
int ChannelModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kChannelCount;
}

int ChannelModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

// Display and edit texts come from the copies ReadRow made, while kValueRole reads the image
// itself. After a direct change to the document the two can differ until the row is filled again.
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
            return m_texts[static_cast<size_t>(index.row())][static_cast<size_t>(column)];
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        case Qt::ForegroundRole:
            // The number column is left out of the greying, whatever its readOnly entry says.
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
                    return m_doc.Image().GetToneCode(channel, true);
                case kTxTone:
                    return m_doc.Image().GetToneCode(channel, false);
                case kBandwidth:
                    return m_doc.Image().GetWide(channel);
                case kPower:
                    return m_doc.Image().GetHighPower(channel);
                default:
                    return {};
            }
        default:
            return {};
    }
}

// Row numbers are computed, section 0 giving 1, while column titles are the strings Refill stored.
// A column section past the last one gets an empty value instead of indexing outside m_headers.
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
    // Whether a cell can be edited is answered from the cells of the last ReadRow, so a rule that
    // depends on other cells of the row takes effect once the row has been filled again.
    if (!Cells(ChannelOfRow(index.row())).readOnly[index.column()]) {
        f |= Qt::ItemIsEditable;
    }
    return f;
}

// True means that the value went to a commit method, not that the document changed: CommitName,
// for one, returns early for an unchanged name. The commit methods announce changes themselves
// through FillChannelRow, so no dataChanged is emitted here.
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

// Compares the freshly built cells with the shown ones, column by column, and returns the
// differences. It emits nothing; announcing is left to the caller. ForgetRowsIfTextsChanged has to
// run first, because both the shortcut and the texts rely on the current name switch.
ChannelModel::ChangedColumns ChannelModel::ReadRow(int channel) {
    const int row = RowOfChannel(channel);
    const RecordBytes record = m_doc.Image().GetRecord(channel);
    // The texts follow from the record, the name switch and the language alone: a record
    // as it was when its texts were made has them already.
    if (m_rowKnown[row] && record == m_rowRecords[row]) {
        // Leaving here also skips KeepNamePresent, which is fine because the remembered record was
        // taken after that call under the same switch.
        return {};
    }
    ChannelCells cells = GetChannelCells(m_doc.Image(), channel, m_nameSwitch);
    ChannelCells& shown = m_cells[RowOfChannel(channel)];
    ChangedColumns changed;
    for (int c = 0; c < kColumnCount; ++c) {
        const auto i = static_cast<size_t>(c);
        if (cells.text[i] != shown.text[i] || cells.readOnly[i] != shown.readOnly[i]) {
            changed.set(i);
            // m_texts is converted only for differing cells. That is enough because it starts out
            // empty along with m_cells and both are updated together here.
            m_texts[static_cast<size_t>(row)][i] = QString::fromStdString(cells.text[i]);
        }
    }
    // The name cell's background follows the switch.
    if (cells.nameColumnOff != shown.nameColumnOff) {
        changed.set(kName);
    }
    // The move empties cells, so it has to follow every comparison with the shown state.
    shown = std::move(cells);
    // Showing the name keeps the name-present bit in step with the name. This is not an
    // edit: the modified flag stays as it is.
    m_doc.KeepNamePresent(channel, m_nameSwitch);
    // The record is fetched again because KeepNamePresent may have altered it. Keeping the copy
    // from the top would make the next refresh see a difference and rebuild the row for nothing.
    m_rowRecords[row] = m_doc.Image().GetRecord(channel);
    m_rowKnown[row] = true;
    return changed;
}

void ChannelModel::ForgetRowsIfTextsChanged() {
    const char nameSwitch = ReadNameSwitch(SettingsPath());
    std::string language = LanguageStamp();
    if (nameSwitch != m_nameSwitch || language != m_rowsLanguage) {
        // Only the known marks are dropped. The old cells stay, so ReadRow still reports just
        // those columns whose text or look really differs.
        m_rowKnown.reset();
        m_rowsLanguage = std::move(language);
    }
    m_nameSwitch = nameSwitch;
}

// For a path p, modified at 5 s and 7 ns, 120 bytes long with inode 9, the stamp is p, a line
// break, then 5.7.120.9. The inode tells apart a replacement file with equal time and size. If
// stat fails, the bare path serves as the stamp, so a file that appears later counts as a change.
std::string LanguageStamp() {
    const std::string path = LanguagePath();
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return path;
    }
    return path + '\n' + std::to_string(info.st_mtim.tv_sec) + '.' +
           std::to_string(info.st_mtim.tv_nsec) + '.' + std::to_string(info.st_size) + '.' +
           std::to_string(info.st_ino);
}

void ChannelModel::Refill() {
    bool headersChanged = false;
    // The headers come from the language file alone: read again when it changed.
    std::string language = LanguageStamp();
    // The language test gives the same answer on each pass because m_headersLanguage is assigned
    // only after the loop. Assigning it inside would end the loop after the first header.
    for (int c = 0; c < kColumnCount && language != m_headersLanguage; ++c) {
        std::string text;
        // The key ends in the column index, so column 3 reads IDS_ChText3; a missing entry yields
        // an empty header.
        profile::ReadString("ChText", "IDS_ChText" + std::to_string(c), "", &text, kHeaderCapacity,
                            LanguagePath());
        QString header = QString::fromStdString(text);
        if (header != m_headers[c]) {
            m_headers[c] = std::move(header);
            headersChanged = true;
        }
    }
    m_headersLanguage = std::move(language);
    ForgetRowsIfTextsChanged();
    for (int channel = 1; channel <= kChannelCount; ++channel) {
        // Each row's entry is overwritten, with an empty set for an unchanged row, so no marks
        // from an earlier refill survive.
        m_refillChanges[RowOfChannel(channel)] = ReadRow(channel);
    }
    if (headersChanged) {
        emit headerDataChanged(Qt::Horizontal, 0, kColumnCount - 1);
    }
    // Still one change for every row; a view that asks learns which cells really changed,
    // since repainting unchanged cells is most of what a refresh costs.
    m_inRefill = true;
    // Directly connected slots run inside this emit, which is why the flag around it is enough for
    // them to find RefillChanges. A slot that ran later would get null.
    emit dataChanged(index(0, 0), index(kChannelCount - 1, kColumnCount - 1));
    m_inRefill = false;
}

void ChannelModel::FillChannelRow(int channel) {
    // Channels count from 1, so 0 would become row -1; the check comes before any array is
    // indexed.
    if (channel < 1 || channel > kChannelCount) {
        return;
    }
    ForgetRowsIfTextsChanged();
    // The changed columns are not needed: the whole row is announced, and RefillChanges is null
    // outside a refill.
    ReadRow(channel);
    const int row = RowOfChannel(channel);
    emit dataChanged(index(row, 0), index(row, kColumnCount - 1));
}

void ChannelModel::CommitFrequency(int channel, bool receiveColumn, const QString& typed) {
    {
        // The step stays open through the refill and the hook and ends with the inner block.
        CTavrikDoc::StepScope step(m_doc,
                                   columns::EditStep(receiveColumn ? kRxFreq : kTxFreq, channel));
        // The transmit text passed along is the one last shown, whichever column is edited, so it
        // must be read before FillChannelRow replaces it. No result is tested: the row is refilled
        // and the hook runs after each commit.
        channel::CommitFrequency(step.Image(), channel, receiveColumn, typed.toStdString(),
                                 Cells(channel).text[kTxFreq]);
        FillChannelRow(channel);
        if (m_afterFrequency) {
            m_afterFrequency();
        }
    }
}

void ChannelModel::CommitTone(int channel, bool receive, int toneCode) {
    CTavrikDoc::StepScope step(m_doc, columns::EditStep(receive ? kRxTone : kTxTone, channel));
    // The row is read again only when the channel rule returns true; otherwise the shown cells
    // stay as they are.
    if (channel::CommitTone(step.Image(), channel, receive, toneCode)) {
        FillChannelRow(channel);
    }
}

void ChannelModel::CommitChoice(int channel, int column, int position) {
    // Other columns are turned away before a step is opened, which lets the choice below treat
    // anything but bandwidth as power.
    if (column != kBandwidth && column != kPower) {
        return;
    }
    CTavrikDoc::StepScope step(m_doc, columns::EditStep(column, channel));
    const channel::Choice choice =
        column == kBandwidth ? channel::Choice::Bandwidth : channel::Choice::Power;
    if (channel::CommitChoice(step.Image(), channel, choice, position)) {
        FillChannelRow(channel);
    }
}

void ChannelModel::CommitName(int channel, const QString& text) {
    const std::string typed = text.toStdString();
    // The test comes before the step, so confirming an unchanged name opens none and leaves the
    // row alone.
    if (!channel::IsNameChange(m_doc.Image(), channel, typed)) {
        return;
    }
    CTavrikDoc::StepScope step(m_doc, columns::EditStep(kName, channel));
    channel::CommitName(step.Image(), channel, typed);
    FillChannelRow(channel);
}

}  // namespace tavrik::gui

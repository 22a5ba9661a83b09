// SPDX-License-Identifier: GPL-3.0-or-later
// The channel table's contents: channel n is row n - 1, the eight columns of the grid
// (0 number, 1 receive frequency, 2 receive tone, 3 transmit frequency, 4 transmit tone,
// 5 bandwidth, 6 power, 7 name). The rows are refilled from the document; the commits of
// the cell editors write back into it, each as one undo step, by the channel rules of the
// core (image/channel_rules.h).
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <array>
#include <bitset>
#include <functional>
#include <string>

#include "image/channel_cells.h"
#include "image/codecs.h"
#include "image/radio_image.h"

namespace tavrik {
class CTavrikDoc;
}

namespace tavrik::gui {

class ChannelModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    using Column = columns::Column;
    using enum columns::Column;
    static constexpr int kColumnCount = columns::kCount;
    // The value behind a choice cell: ToneCode for the tone columns, GetWide and
    // GetHighPower for bandwidth and power. The editors start from it.
    static constexpr int kValueRole = Qt::UserRole;

    explicit ChannelModel(CTavrikDoc& doc, QObject* parent = nullptr);

    // The document the rows show; edits of several cells at once open their step on it.
    CTavrikDoc& Document() const { return m_doc; }

    static int ChannelOfRow(int row) { return row + 1; }
    static int RowOfChannel(int channel) { return channel - 1; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Text for the frequency and name columns, the chosen position for the others.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // The cells of one row that a refill changed, by column.
    using ChangedColumns = std::bitset<kColumnCount>;

    // Headers and all 99 rows from the document, announced as one change.
    void Refill();
    // While a refill's change is being announced: for each row, the cells whose look it
    // changed (text, greyed or not, background), so that a view repaints those alone. Null
    // at any other time.
    const std::array<ChangedColumns, kChannelCount>* RefillChanges() const {
        return m_inRefill ? &m_refillChanges : nullptr;
    }
    // One row from the document, announced alone.
    void FillChannelRow(int channel);
    const ChannelCells& Cells(int channel) const { return m_cells[RowOfChannel(channel)]; }

    // Runs after every frequency commit: the priority channel list follows the used channels.
    void SetFrequencyCommitHook(std::function<void()> hook) { m_afterFrequency = std::move(hook); }
    // The same after frequencies committed elsewhere (several channels at once).
    void RunFrequencyCommitHook() {
        if (m_afterFrequency) {
            m_afterFrequency();
        }
    }

    // The commits of the cell editors.
    void CommitFrequency(int channel, bool receiveColumn, const QString& text);
    void CommitTone(int channel, bool receive, int toneCode);
    void CommitChoice(int channel, int column, int position);
    void CommitName(int channel, const QString& text);

  private:
    // The row's cells that differ from what they were.
    ChangedColumns ReadRow(int channel);
    // A new name switch or language makes every row's texts anew.
    void ForgetRowsIfTextsChanged();

    CTavrikDoc& m_doc;
    std::array<ChannelCells, kChannelCount> m_cells{};
    // The same texts as the view asks for them, made when the row changes: a repaint asks
    // for every cell in sight, and converting each one anew at every paint was per cell
    // what a refresh does once per record.
    std::array<std::array<QString, kColumnCount>, kChannelCount> m_texts{};
    std::array<QString, kColumnCount> m_headers{};
    char m_nameSwitch = '1';
    std::array<ChangedColumns, kChannelCount> m_refillChanges{};
    bool m_inRefill = false;
    std::function<void()> m_afterFrequency;
    // The record each row's texts were made from, and the language they are in.
    std::array<RecordBytes, kChannelCount> m_rowRecords{};
    std::bitset<kChannelCount> m_rowKnown;
    std::string m_rowsLanguage;
    std::string m_headersLanguage;  // the language the headers were read in
};

// The language file as it is now: its path and when it last changed, so that a file the
// user edits or replaces reads anew at the next refresh.
std::string LanguageStamp();

}  // namespace tavrik::gui

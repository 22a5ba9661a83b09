// SPDX-License-Identifier: GPL-3.0-or-later
// The channel grid's sizes: rows and columns that fit the font, and the widths the user
// gave the columns, kept between runs.
#include <QEvent>
#include <QHeaderView>
#include <QSettings>
#include <QStyle>
#include <algorithm>

#include "common/grid_geometry.h"
#include "common/message_box.h"
#include "common/tone_list.h"
#include "editor/channel_model.h"
#include "editor/channel_table.h"
#include "i18n/user_settings.h"

namespace tavrik::gui {
namespace {

// The column widths the user gave, kept in the user's settings folder.
QString ColumnWidthStore() {
    const std::string folder = settings::UserConfigFolder();
    return folder.empty() ? QString()
                          : QString::fromStdString(folder) + QStringLiteral("/window.conf");
}

int RememberedWidth(int column) {
    const QString store = ColumnWidthStore();
    if (store.isEmpty()) {
        return 0;
    }
    return QSettings(store, QSettings::IniFormat)
        .value(QStringLiteral("ChannelTable/Column%1").arg(column), 0)
        .toInt();
}

}  // namespace

void ChannelTable::Translate() {
    setAccessibleName(Text("IDS_CHANNEL_TABLE", "Channels"));
    FitToFont();
}

void ChannelTable::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        FitToFont();
    }
}

void ChannelTable::FitToFont() {
    const QFontMetrics metrics(font());
    const QFontMetrics headerMetrics(horizontalHeader()->font());
    // The text's margins as the cells draw them, and room for the current-cell mark.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const int room = 2 * margin + 8;
    const int rowHeight = std::max(grid::kRowHeight, metrics.height() + 5);
    QHeaderView* side = verticalHeader();
    side->setMinimumSectionSize(rowHeight);
    side->setDefaultSectionSize(rowHeight);
    horizontalHeader()->setFixedHeight(std::max(grid::kHeaderHeight, headerMetrics.height() + 12));

    // Every text a column can show, not only those it shows now: an edit must not make a
    // value too wide for its cell.
    std::vector<QStringList> samples(ChannelModel::kColumnCount);
    QStringList tones;
    if (QAbstractItemModel* list = ToneListModel()) {
        for (int r = 0; r < list->rowCount(); ++r) {
            tones << list->index(r, 0).data().toString();
        }
    }
    samples[ChannelModel::kNumber] << QStringLiteral("%1").arg(kChannelCount);
    samples[ChannelModel::kRxFreq] << QStringLiteral("000.00000");
    samples[ChannelModel::kTxFreq] << QStringLiteral("000.00000");
    samples[ChannelModel::kRxTone] = tones;
    samples[ChannelModel::kTxTone] = tones;
    samples[ChannelModel::kBandwidth] << Text("IDS_NARROW") << Text("IDS_WIDE");
    samples[ChannelModel::kPower] << Text("IDS_LOW") << Text("IDS_HIGH");
    samples[ChannelModel::kName] << QStringLiteral("WWWW") << QStringLiteral("MMMM");
    for (int row = 0; row < m_model->rowCount(); ++row) {
        for (int c = 0; c < ChannelModel::kColumnCount; ++c) {
            samples[c] << m_model->index(row, c).data().toString();
        }
    }
    m_fitting = true;
    for (int c = 0; c < ChannelModel::kColumnCount; ++c) {
        int widest = headerMetrics.horizontalAdvance(
                         m_model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()) +
                     room;
        for (const QString& text : samples[c]) {
            widest = std::max(widest, metrics.horizontalAdvance(text) + room);
        }
        setColumnWidth(c, std::max({grid::kColumnWidths[c], widest, RememberedWidth(c)}));
    }
    m_fitting = false;
}

void ChannelTable::RememberColumnWidth(int column, int width) {
    if (const QString store = ColumnWidthStore(); !store.isEmpty()) {
        QSettings(store, QSettings::IniFormat)
            .setValue(QStringLiteral("ChannelTable/Column%1").arg(column), width);
    }
}

}  // namespace tavrik::gui

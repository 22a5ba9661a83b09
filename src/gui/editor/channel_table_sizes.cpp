// SPDX-License-Identifier: GPL-3.0-or-later
// The channel grid's sizes: rows and columns that fit the font, and the widths the user
// gave the columns, kept between runs.
#include <QEvent>
#include <QHeaderView>
#include <QSettings>
#include <QStyle>
#include <algorithm>
#include <optional>

#include "common/grid_geometry.h"
#include "common/message_box.h"
#include "common/tone_list.h"
#include "editor/channel_model.h"
#include "editor/channel_table.h"
#include "i18n/language.h"
#include "i18n/profile.h"
#include "i18n/user_settings.h"

namespace tavrik::gui {
namespace {

// The words a column shows, by key; the tone columns' word for no tone comes with the
// tone list.
struct ColumnWord {
    int column;
    const char* key;
};
constexpr ColumnWord kColumnWords[] = {
    {ChannelModel::kBandwidth, "IDS_NARROW"},
    {ChannelModel::kBandwidth, "IDS_WIDE"},
    {ChannelModel::kPower, "IDS_LOW"},
    {ChannelModel::kPower, "IDS_HIGH"},
};

// The column widths the user gave, kept in the user's settings folder.
QString ColumnWidthStore() {
    const std::string folder = settings::UserConfigFolder();
    return folder.empty() ? QString()
                          : QString::fromStdString(folder) + QStringLiteral("/window.conf");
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

int ChannelTable::TextWidth(const QFontMetrics& metrics, const QString& text) {
    const auto found = m_textWidths.constFind(text);
    if (found != m_textWidths.cend()) {
        return *found;
    }
    const int width = metrics.horizontalAdvance(text);
    m_textWidths.insert(text, width);
    return width;
}

void ChannelTable::KeepWidthsFor(const QFont& font) {
    // The widths of the files opened in a long session are not all kept.
    constexpr qsizetype kMaxKeptWidths = 4096;
    if (font != m_measuredFont || m_textWidths.size() > kMaxKeptWidths) {
        m_textWidths.clear();
        m_toneWidest = -1;
        m_measuredFont = font;
    }
}

QStringList ChannelTable::CellWordsIn(const std::string& languageFile) {
    QStringList words;
    const auto add = [&](const char* key) {
        words << QString::fromStdString(
            UnescapeText(profile::ReadString("String", key, "", 1000, languageFile)));
    };
    add("IDS_OFF");
    for (const ColumnWord& word : kColumnWords) {
        add(word.key);
    }
    return words;
}

void ChannelTable::MeasureAhead(const QStringList& texts) {
    const QFont cellFont = font();
    KeepWidthsFor(cellFont);
    const QFontMetrics metrics(cellFont);
    for (const QString& text : texts) {
        TextWidth(metrics, text);
    }
    for (int row = 0; row < m_model->rowCount(); ++row) {
        for (int c = 0; c < ChannelModel::kColumnCount; ++c) {
            TextWidth(metrics, m_model->index(row, c).data().toString());
        }
    }
}

void ChannelTable::FitToFont() {
    const QFont cellFont = font();
    const QFontMetrics metrics(cellFont);
    const QFontMetrics headerMetrics(horizontalHeader()->font());
    // The text's margins as the cells draw them, and room for the current-cell mark.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const int room = 2 * margin + 8;
    const int rowHeight = std::max(grid::kRowHeight, metrics.height() + 5);
    QHeaderView* side = verticalHeader();
    side->setMinimumSectionSize(rowHeight);
    side->setDefaultSectionSize(rowHeight);
    horizontalHeader()->setFixedHeight(std::max(grid::kHeaderHeight, headerMetrics.height() + 12));

    // Measuring is most of the sizing's cost: each text is measured once per font, and the
    // same texts come back at every call and in several columns (the tones in two, most of
    // a file's values in many rows).
    KeepWidthsFor(cellFont);
    // Every text a column can show, not only those it shows now: an edit must not make a
    // value too wide for its cell. The tone list's texts are fixed but for its first, the
    // word for no tone in the current language.
    int toneWidest = 0;
    if (QAbstractItemModel* list = ToneListModel(); list != nullptr && list->rowCount() > 0) {
        const QString first = list->index(0, 0).data().toString();
        if (m_toneWidest < 0 || m_toneRows != list->rowCount()) {
            int rest = 0;
            for (int r = 1; r < list->rowCount(); ++r) {
                rest =
                    std::max(rest, metrics.horizontalAdvance(list->index(r, 0).data().toString()));
            }
            m_toneWidest = rest;
            m_toneRows = list->rowCount();
        }
        toneWidest = std::max(m_toneWidest, TextWidth(metrics, first));
    }
    std::vector<int> widest(ChannelModel::kColumnCount, 0);
    const auto fit = [&](int column, const QString& text) {
        widest[column] = std::max(widest[column], TextWidth(metrics, text));
    };
    fit(ChannelModel::kNumber, QStringLiteral("%1").arg(kChannelCount));
    fit(ChannelModel::kRxFreq, QStringLiteral("000.00000"));
    fit(ChannelModel::kTxFreq, QStringLiteral("000.00000"));
    widest[ChannelModel::kRxTone] = toneWidest;
    widest[ChannelModel::kTxTone] = toneWidest;
    for (const ColumnWord& word : kColumnWords) {
        fit(word.column, Text(word.key));
    }
    fit(ChannelModel::kName, QStringLiteral("WWWW"));
    fit(ChannelModel::kName, QStringLiteral("MMMM"));
    for (int row = 0; row < m_model->rowCount(); ++row) {
        for (int c = 0; c < ChannelModel::kColumnCount; ++c) {
            fit(c, m_model->index(row, c).data().toString());
        }
    }
    // The widths the user gave, read from one settings object, not one per column.
    const QString store = ColumnWidthStore();
    std::optional<QSettings> remembered;
    if (!store.isEmpty()) {
        remembered.emplace(store, QSettings::IniFormat);
    }
    m_fitting = true;
    for (int c = 0; c < ChannelModel::kColumnCount; ++c) {
        const int header = headerMetrics.horizontalAdvance(
            m_model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
        const int given =
            remembered
                ? remembered->value(QStringLiteral("ChannelTable/Column%1").arg(c), 0).toInt()
                : 0;
        setColumnWidth(
            c, std::max({grid::kColumnWidths[c], std::max(header, widest[c]) + room, given}));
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

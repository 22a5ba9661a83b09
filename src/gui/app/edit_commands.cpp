#include "app/edit_commands.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QRegularExpression>
#include <set>

#include "common/message_box.h"
#include "common/shell.h"
#include "dialogs/fill_dialog.h"
#include "dialogs/report_dialog.h"
#include "editor/channel_model.h"
#include "editor/channel_table.h"
#include "exchange/channel_csv.h"
#include "exchange/channel_fill.h"
#include "exchange/channel_order.h"
#include "exchange/channel_rows.h"
#include "i18n/language.h"
#include "image/codecs.h"
#include "image/tavrik_doc.h"

namespace tavrik::gui {
namespace {

// The steps the program makes, with their numbers written %1, %2, and the language key of
// each. A name not listed here shows as it is.
struct StepKey {
    const char* pattern;
    const char* key;
};
constexpr StepKey kStepKeys[] = {
    {"Edit of channel %1", "IDS_STEP_CHANNEL"},
    {"Edit of channel %1 receive frequency", "IDS_STEP_CHANNEL_RXFREQ"},
    {"Edit of channel %1 receive tone", "IDS_STEP_CHANNEL_RXTONE"},
    {"Edit of channel %1 transmit frequency", "IDS_STEP_CHANNEL_TXFREQ"},
    {"Edit of channel %1 transmit tone", "IDS_STEP_CHANNEL_TXTONE"},
    {"Edit of channel %1 bandwidth", "IDS_STEP_CHANNEL_WIDE"},
    {"Edit of channel %1 power", "IDS_STEP_CHANNEL_POWER"},
    {"Edit of channel %1 name", "IDS_STEP_CHANNEL_NAME"},
    {"Edit of FM preset %1", "IDS_STEP_FM_PRESET"},
    {"Edit of FM frequency", "IDS_STEP_FM_FREQ"},
    {"Edit of FM presets", "IDS_STEP_FM_PRESETS"},
    {"Change of frequency range", "IDS_STEP_RANGE"},
    {"Edit of squelch level", "IDS_STEP_SQUELCH"},
    {"Edit of VOX level", "IDS_STEP_VOX"},
    {"Edit of transmit time limit", "IDS_STEP_TXLIMIT"},
    {"Edit of channel flag", "IDS_STEP_CHANNELFLAG"},
    {"Edit of channel display", "IDS_STEP_SHOWCHANNEL"},
    {"Edit of back light", "IDS_STEP_BACKLIGHT"},
    {"Edit of scan mode", "IDS_STEP_SCANMODE"},
    {"Edit of busy lock", "IDS_STEP_BUSYLOCK"},
    {"Edit of key beep", "IDS_STEP_KEYBEEP"},
    {"Edit of power save", "IDS_STEP_POWERSAVE"},
    {"Edit of priority scan", "IDS_STEP_PRIORITYSCAN"},
    {"Edit of priority channel", "IDS_STEP_PRIORITY"},
    {"Edit of VFO receive frequency", "IDS_STEP_VFO_RX"},
    {"Edit of VFO transmit frequency", "IDS_STEP_VFO_TX"},
    {"Edit of VFO decode tone", "IDS_STEP_VFO_DECODE"},
    {"Edit of VFO encode tone", "IDS_STEP_VFO_ENCODE"},
    {"Edit of VFO power", "IDS_STEP_VFO_POWER"},
    {"Edit of VFO bandwidth", "IDS_STEP_VFO_WIDE"},
    {"Edit of VFO step", "IDS_STEP_VFO_STEP"},
    {"Read from radio", "IDS_STEP_READ"},
    {"Import channels", "IDS_STEP_IMPORT"},
    {"Paste channels", "IDS_STEP_PASTE"},
    {"Cut channel %1", "IDS_STEP_CUT_ONE"},
    {"Cut %1 channels", "IDS_STEP_CUT_MANY"},
    {"Delete channel %1", "IDS_STEP_DELETE_ONE"},
    {"Delete %1 channels", "IDS_STEP_DELETE_MANY"},
    {"Insert empty channel at %1", "IDS_STEP_INSERT"},
    {"Move channel %1 up", "IDS_STEP_UP_ONE"},
    {"Move %1 channels up", "IDS_STEP_UP_MANY"},
    {"Move channel %1 down", "IDS_STEP_DOWN_ONE"},
    {"Move %1 channels down", "IDS_STEP_DOWN_MANY"},
    {"Set %1 channels", "IDS_STEP_SET_MANY"},
    {"Clear cells of %1 channels", "IDS_STEP_CLEAR_MANY"},
    {"Fill frequencies of %1 channels", "IDS_STEP_FILL"},
    {"Fill down %1 channels", "IDS_STEP_FILL_DOWN"},
    {"Sort %1 channels by frequency", "IDS_STEP_SORT_FREQ"},
    {"Sort %1 channels by name", "IDS_STEP_SORT_NAME"},
    {"Move channel %1", "IDS_STEP_MOVE_ONE"},
    {"Move %1 channels", "IDS_STEP_MOVE_MANY"},
    {"Import stock list", "IDS_STEP_STOCK"},
};

// "Delete channel 12" for one channel, "Delete 3 channels" for more.
std::string CountedName(const char* oneName, const char* manyName, const std::vector<int>& rows) {
    const QString pattern = QString::fromLatin1(rows.size() == 1 ? oneName : manyName);
    const int number = rows.size() == 1 ? rows.front() : static_cast<int>(rows.size());
    return pattern.arg(number).toStdString();
}

}  // namespace

void ShowImportReport(QWidget* parent, const ImportReport& report, const char* captionKey) {
    ReportDialog box(report, Text(captionKey), parent);
    box.exec();
}

QString StepNameText(const std::string& stepName) {
    static const QRegularExpression number(QStringLiteral("\\d+"));
    const QString name = QString::fromStdString(stepName);
    QStringList numbers;
    QString pattern;
    int from = 0;
    for (auto it = number.globalMatch(name); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        numbers << m.captured();
        pattern +=
            name.mid(from, m.capturedStart() - from) + QStringLiteral("%%1").arg(numbers.size());
        from = m.capturedEnd();
    }
    pattern += name.mid(from);

    QString text = name;
    for (const StepKey& step : kStepKeys) {
        if (pattern == QLatin1String(step.pattern)) {
            const QString translated = Text(step.key);
            if (translated != QLatin1String("Not Found")) {
                text = translated;
                for (const QString& n : numbers) {
                    text = text.arg(n);
                }
            }
            break;
        }
    }
    // Inside a sentence the name starts in lower case, unless it starts with an acronym.
    if (text.size() > 1 && text[0].isUpper() && !text[1].isUpper()) {
        text[0] = text[0].toLower();
    }
    return text;
}

QString StepMenuText(const char* itemKey, const char* formatKey, const std::string& stepName) {
    const QString item = Text(itemKey);
    if (stepName.empty()) {
        return item;
    }
    const qsizetype tab = item.indexOf(QLatin1Char('\t'));
    const QString label = tab < 0 ? item : item.left(tab);
    const QString hint = tab < 0 ? QString() : item.mid(tab);

    QString name = StepNameText(stepName);
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    QString text = Text(formatKey).arg(name);

    // The mnemonic of the plain item: "(&U)" after the text as it stands in Chinese, or the
    // same letter marked inside the longer text.
    static const QRegularExpression mnemonic(QStringLiteral("\\(&(.)\\)|&([^&])"));
    const QRegularExpressionMatch m = mnemonic.match(label);
    if (m.hasMatch()) {
        if (!m.captured(1).isEmpty()) {
            text += QStringLiteral("(&%1)").arg(m.captured(1));
        } else {
            const qsizetype at = text.indexOf(m.captured(2), 0, Qt::CaseInsensitive);
            if (at >= 0) {
                text.insert(at, QLatin1Char('&'));
            }
        }
    }
    return text + hint;
}

// ---- Row commands

void RowCommands::Copy() {
    const std::vector<int> rows = m_table.SelectedChannels();
    if (rows.empty()) {
        return;
    }
    const QByteArray csv = QByteArray::fromStdString(ExportChannelsCsv(m_shell.Document(), rows));
    auto* mime = new QMimeData;
    mime->setText(QString::fromUtf8(csv));
    mime->setData(QString::fromLatin1(kCsvMimeType), csv);
    QApplication::clipboard()->setMimeData(mime);
}

void RowCommands::Cut() {
    Copy();
    DeleteAs("Cut channel %1", "Cut %1 channels");
}

void RowCommands::Delete() {
    DeleteAs("Delete channel %1", "Delete %1 channels");
}

void RowCommands::DeleteAs(const char* oneName, const char* manyName) {
    const std::vector<int> rows = m_table.SelectedChannels();
    if (rows.empty()) {
        return;
    }
    CTavrikDoc& doc = m_shell.Document();
    const ImageBytes before = doc.Image();
    {
        CTavrikDoc::StepScope step(doc, CountedName(oneName, manyName, rows));
        for (int channel : rows) {
            DeleteChannel(step.Image(), channel);
        }
    }
    Finish(doc.Image() != before, rows);
}

void RowCommands::Paste() {
    const std::vector<int> rows = m_table.SelectedChannels();
    if (rows.empty()) {
        return;
    }
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    QByteArray bytes;
    if (mime != nullptr && mime->hasFormat(QString::fromLatin1(kCsvMimeType))) {
        bytes = mime->data(QString::fromLatin1(kCsvMimeType));
    } else if (mime != nullptr) {
        bytes = mime->text().toUtf8();
    }
    CTavrikDoc& doc = m_shell.Document();
    const ImageBytes before = doc.Image();
    const ImportReport report =
        PasteChannelsCsv(doc, ClipboardTextToCsv(bytes.toStdString()), rows.front());
    std::vector<int> pasted;
    for (int i = 0; i < report.imported; ++i) {
        pasted.push_back(rows.front() + i);
    }
    Finish(doc.Image() != before, pasted);
    // Notes alone (no header, a frequency snapped to the raster) are what a spreadsheet's
    // rows always bring; only refused rows are worth a message.
    if (report.skipped > 0 || report.imported == 0) {
        ShowImportReport(m_shell.Window(), report, "IDS_PASTE_REPORT");
    }
}

void RowCommands::InsertEmpty() {
    const std::vector<int> rows = m_table.SelectedChannels();
    if (rows.empty()) {
        return;
    }
    CTavrikDoc& doc = m_shell.Document();
    if (!doc.Image().IsRxEmpty(kChannelCount)) {
        ShowWarning(m_shell.Window(), Text("IDS_INSERT_FULL"), "tavrikInsertFull");
        return;
    }
    const int at = rows.front();
    const ImageBytes before = doc.Image();
    {
        CTavrikDoc::StepScope step(doc, "Insert empty channel at " + std::to_string(at));
        InsertEmptyChannel(step.Image(), at);
    }
    Finish(doc.Image() != before, {at});
}

void RowCommands::Move(bool up) {
    std::vector<int> rows = m_table.SelectedChannels();
    if (rows.empty() || (up && rows.front() == 1) || (!up && rows.back() == kChannelCount)) {
        return;
    }
    CTavrikDoc& doc = m_shell.Document();
    const ImageBytes before = doc.Image();
    {
        CTavrikDoc::StepScope step(
            doc, CountedName(up ? "Move channel %1 up" : "Move channel %1 down",
                             up ? "Move %1 channels up" : "Move %1 channels down", rows));
        // In the direction of the move, so that a block of rows travels as one.
        if (up) {
            for (int channel : rows) {
                SwapChannels(step.Image(), channel - 1, channel);
            }
        } else {
            for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
                SwapChannels(step.Image(), *it, *it + 1);
            }
        }
    }
    for (int& channel : rows) {
        channel += up ? -1 : 1;
    }
    Finish(doc.Image() != before, rows);
}

void RowCommands::FillFrequencies() {
    const std::vector<int> rows = m_table.SelectedChannels();
    if (rows.empty()) {
        return;
    }
    CTavrikDoc& doc = m_shell.Document();
    // The dialog tries the plan itself and stays open while it is refused.
    FillDialog dialog(doc.Image(), rows, m_shell.Window());
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const ImageBytes before = doc.Image();
    channel::FillResult result;
    {
        CTavrikDoc::StepScope step(
            doc, "Fill frequencies of " + std::to_string(rows.size()) + " channels");
        result = channel::FillFrequencies(step.Image(), rows, dialog.Plan());
    }
    if (result.fault != channel::FillFault::None) {
        const channel::FrequencyRefusal refusal{result.channel, result.fault, result.frequency,
                                                result.transmit};
        ShowWarning(m_shell.Window(),
                    QString::fromStdString(ErrorText(
                        channel::CopyRefused(doc.Image(), channel::CopyCommand::Fill, {refusal}))),
                    "tavrikFillRefused");
        return;
    }
    Finish(doc.Image() != before, rows);
}

void RowCommands::FillDown() {
    // Whole rows selected fill every column; a column with one selected cell has nothing
    // below it to fill.
    std::vector<std::pair<int, std::vector<int>>> columns;
    std::set<int> rows;
    for (int column = ChannelModel::kRxFreq; column <= ChannelModel::kName; ++column) {
        std::vector<int> channels = m_table.SelectedChannelsIn(column);
        if (channels.size() >= 2) {
            rows.insert(channels.begin(), channels.end());
            columns.emplace_back(column, std::move(channels));
        }
    }
    if (columns.empty()) {
        return;
    }
    // In column order, so that a transmit frequency follows a receive frequency filled in
    // the same go.
    auto fill = [&columns](RadioImage& image, std::vector<channel::FrequencyRefusal>* refused) {
        bool writes = false;
        for (const auto& [column, channels] : columns) {
            const auto field = static_cast<channel::FillField>(column - ChannelModel::kRxFreq);
            const std::vector<int> targets(channels.begin() + 1, channels.end());
            if (!channel::FillDown(image, field, channels.front(), targets, refused).empty()) {
                writes = true;
            }
        }
        return writes;
    };
    CTavrikDoc& doc = m_shell.Document();
    // Tried on a copy first: the targets that cannot take their frequency are asked about
    // before anything is written.
    RadioImage trial = doc.Image();
    std::vector<channel::FrequencyRefusal> refused;
    const bool writes = fill(trial, &refused);
    if (!refused.empty()) {
        if (!writes) {
            ShowWarning(m_shell.Window(),
                        QString::fromStdString(ErrorText(channel::CopyRefused(
                            doc.Image(), channel::CopyCommand::Fill, refused))),
                        "tavrikFillDownRefused");
            return;
        }
        if (!AskFillQuestion(m_shell.Window(),
                             QString::fromStdString(ErrorText(channel::CopyQuestion(
                                 doc.Image(), channel::CopyCommand::Fill, refused))),
                             "tavrikFillDownQuestion")) {
            return;
        }
    }
    const ImageBytes before = doc.Image();
    {
        CTavrikDoc::StepScope step(doc, "Fill down " + std::to_string(rows.size()) + " channels");
        fill(step.Image(), nullptr);
    }
    if (doc.Image() != before) {
        doc.SetModifiedFlag(true);
        doc.RefreshViews();
    }
}

void RowCommands::Sort(bool byFrequency) {
    const std::vector<int> rows = m_table.SelectedChannels();
    if (rows.size() < 2) {
        return;
    }
    CTavrikDoc& doc = m_shell.Document();
    const ImageBytes before = doc.Image();
    {
        CTavrikDoc::StepScope step(
            doc, "Sort " + std::to_string(rows.size()) +
                     (byFrequency ? " channels by frequency" : " channels by name"));
        SortChannels(step.Image(), rows,
                     byFrequency ? ChannelSortKey::RxFrequency : ChannelSortKey::Name);
    }
    Finish(doc.Image() != before, rows);
}

void RowCommands::MoveBefore(int before) {
    const std::vector<int> rows = m_table.SelectedChannels();
    const int start = MovedChannelsStart(rows, before);
    if (start == 0) {
        return;
    }
    CTavrikDoc& doc = m_shell.Document();
    const ImageBytes old = doc.Image();
    {
        CTavrikDoc::StepScope step(doc, CountedName("Move channel %1", "Move %1 channels", rows));
        MoveChannelsBefore(step.Image(), rows, before);
    }
    std::vector<int> moved;
    for (size_t i = 0; i < rows.size(); ++i) {
        moved.push_back(start + static_cast<int>(i));
    }
    Finish(doc.Image() != old, moved);
}

void RowCommands::Finish(bool changed, const std::vector<int>& select) {
    CTavrikDoc& doc = m_shell.Document();
    if (changed) {
        doc.SetModifiedFlag(true);
        doc.RefreshViews();
    }
    m_table.SelectChannels(select);
}

void BindRowCommandKeys(ChannelTable& table, const std::vector<QAction*>& rowCommands) {
    for (QAction* action : rowCommands) {
        if (action == nullptr) {
            continue;
        }
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        table.addAction(action);
    }
}

}  // namespace tavrik::gui

// SPDX-License-Identifier: GPL-3.0-or-later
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
#include "exchange/cell_paste.h"
#include "exchange/channel_csv.h"
#include "exchange/channel_fill.h"
#include "exchange/channel_order.h"
#include "exchange/channel_rows.h"
#include "i18n/language.h"
#include "image/codecs.h"
#include "image/tavrik_doc.h"

namespace tavrik::gui {
namespace {

// The one argument a counted step name takes, as decimal text: Count(3) gives {"3"}.
std::vector<std::string> Count(size_t n) {
    return {std::to_string(n)};
}

}  // namespace

// Blocks until the user closes the box, so Paste calls it only after the views are refreshed and
// the pasted rows selected.
void ShowImportReport(QWidget* parent, const ImportReport& report, const char* captionKey) {
    ReportDialog box(report, Text(captionKey), parent);
    box.exec();
}

// Only the first letter changes, and only when the second is not a capital: "Edit of channel 12"
// becomes "edit of channel 12", while "CSV import" stays. Scripts without case and texts of one
// character pass through as they are.
QString StepNameText(const StepName& step) {
    QString text = QString::fromStdString(StepText(step));
    // Inside a sentence the name starts in lower case, unless it starts with an acronym.
    if (text.size() > 1 && text[0].isUpper() && !text[1].isUpper()) {
        text[0] = text[0].toLower();
    }
    return text;
}

// Builds the text in three parts: the format with the step's name, then the mnemonic found in the
// plain item, then the key hint. With no step the item's own text is returned untouched, mnemonic
// and hint included.
QString StepMenuText(const char* itemKey, const char* formatKey, const StepName& stepName) {
    const QString item = Text(itemKey);
    if (stepName.empty()) {
        return item;
    }
    // In a menu text the key hint follows a tab. It is cut off here, tab included, so that the
    // step name and mnemonic go before it, and put back at the end.
    const qsizetype tab = item.indexOf(QLatin1Char('\t'));
    const QString label = tab < 0 ? item : item.left(tab);
    const QString hint = tab < 0 ? QString() : item.mid(tab);

    QString name = StepNameText(stepName);
    // A single ampersand in a step name would be taken as a mnemonic mark; doubled, it shows as
    // itself.
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    QString text = Text(formatKey).arg(name);

    // The mnemonic of the plain item: "(&U)" after the text as it stands in Chinese, or the
    // same letter marked inside the longer text.
    static const QRegularExpression mnemonic(QStringLiteral("\\(&(.)\\)|&([^&])"));
    const QRegularExpressionMatch m = mnemonic.match(label);
    if (m.hasMatch()) {
        // The first group holds the letter of the "(&U)" form, which is appended again whole. For
        // "&Undo" that group is empty and the second holds "U".
        if (!m.captured(1).isEmpty()) {
            text += QStringLiteral("(&%1)").arg(m.captured(1));
        } else {
            // The first occurrence is marked, in either case: "&Undo" with "Undo edit" gives
            // "&Undo edit". A text without the letter gets no mnemonic.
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
    // The same bytes go out twice: as plain text for other programs, and under the CSV type, which
    // Paste prefers. The clipboard takes ownership of the object, so it is not deleted here.
    auto* mime = new QMimeData;
    mime->setText(QString::fromUtf8(csv));
    mime->setData(QString::fromLatin1(kCsvMimeType), csv);
    QApplication::clipboard()->setMimeData(mime);
}

// The copy must come first, since it reads the channels that the deletion then empties. Both steps
// read the same selection, and the undo step bears the name of a cut.
void RowCommands::Cut() {
    Copy();
    DeleteAs(steps::kCutOne, steps::kCutMany);
}

void RowCommands::Delete() {
    DeleteAs(steps::kDeleteOne, steps::kDeleteMany);
}

void RowCommands::DeleteAs(const StepKind& one, const StepKind& many) {
    const std::vector<int> rows = m_table.SelectedChannels();
    if (rows.empty()) {
        return;
    }
    CTavrikDoc& doc = m_shell.Document();
    // A full copy, compared with the image afterwards: deleting channels that are already empty
    // changes no byte, so the document is not marked modified.
    const ImageBytes before = doc.Image();
    {
        // The inner braces end the step before the image is compared and Finish refreshes the
        // views. The other row commands that open a step follow the same pattern.
        CTavrikDoc::StepScope step(doc, CountedStep(one, many, rows));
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
    const std::string text = bytes.toStdString();
    if (const std::optional<CellBlock> cells = ClipboardCellBlock(text)) {
        // Cells from a spreadsheet, not channels: into the table's columns from the
        // current cell, each as if typed there.
        const QModelIndex current = m_table.currentIndex();
        // Without a current cell the block starts at the first selected channel, in the receive
        // frequency column.
        const int channel =
            current.isValid() ? ChannelModel::ChannelOfRow(current.row()) : rows.front();
        const int column = current.isValid() ? current.column() : int(ChannelModel::kRxFreq);
        if (const Status pasted = PasteCells(doc, *cells, channel, column); !pasted) {
            ShowWarning(m_shell.Window(),
                        Text("IDS_PASTE_REFUSED", "The cells cannot be pasted: %1")
                            .arg(QString::fromStdString(ErrorText(pasted.error()))),
                        "tavrikPasteRefused");
        } else if (doc.Image() != before) {
            doc.RefreshViews();
        }
        // A block of cells ends here, whether pasted or refused, and never reaches the channel
        // import below. It does not pass through Finish, so no rows are selected for it.
        return;
    }
    const ImportReport report = PasteChannelsCsv(doc, ClipboardTextToCsv(text), rows.front());
    std::vector<int> pasted;
    // The new selection is a run as long as the number of imported rows: three rows pasted at
    // channel 10 select 10, 11 and 12.
    for (int i = 0; i < report.imported; ++i) {
        pasted.push_back(rows.front() + i);
    }
    Finish(doc.Image() != before, pasted);
    // Notes alone (no header, a frequency snapped to the raster) are what a spreadsheet's
    // rows always bring; only refused rows are worth a message.
    if (report.skipped > 0 || report.imported == 0) {
        // Also reached when nothing was imported, so that a paste without effect is not silent.
        ShowImportReport(m_shell.Window(), report, "IDS_PASTE_REPORT");
    }
}

void RowCommands::InsertEmpty() {
    const std::vector<int> rows = m_table.SelectedChannels();
    if (rows.empty()) {
        return;
    }
    CTavrikDoc& doc = m_shell.Document();
    // Tested before the step is opened, so a refused insertion leaves the undo history alone.
    if (!doc.Image().IsRxEmpty(kChannelCount)) {
        ShowWarning(m_shell.Window(), Text("IDS_INSERT_FULL"), "tavrikInsertFull");
        return;
    }
    // One channel is inserted however many rows are selected: with 5 to 8 selected, it goes in at
    // 5.
    const int at = rows.front();
    const ImageBytes before = doc.Image();
    {
        CTavrikDoc::StepScope step(doc, StepName(steps::kInsert, {std::to_string(at)}));
        InsertEmptyChannel(step.Image(), at);
    }
    Finish(doc.Image() != before, {at});
}

void RowCommands::Move(bool up) {
    std::vector<int> rows = m_table.SelectedChannels();
    // Relies on the rows being in ascending order, so that front and back are the outermost. One
    // row at the edge stops the whole command: with 1 and 5 selected, moving up leaves 5 in place
    // too.
    if (rows.empty() || (up && rows.front() == 1) || (!up && rows.back() == kChannelCount)) {
        return;
    }
    CTavrikDoc& doc = m_shell.Document();
    const ImageBytes before = doc.Image();
    {
        CTavrikDoc::StepScope step(doc, up ? CountedStep(steps::kUpOne, steps::kUpMany, rows)
                                           : CountedStep(steps::kDownOne, steps::kDownMany, rows));
        // In the direction of the move, so that a block of rows travels as one.
        if (up) {
            // For rows 4 and 5 this swaps 3 with 4, then 4 with 5: the block lands on 3 and 4, and
            // the old channel 3 on 5.
            for (int channel : rows) {
                SwapChannels(step.Image(), channel - 1, channel);
            }
        } else {
            // Last row first: rows 4 and 5 swap 5 with 6, then 4 with 5, and land on 5 and 6. In
            // ascending order the contents of 4 would be carried on to 6 and those of 5 left at 4.
            for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
                SwapChannels(step.Image(), *it, *it + 1);
            }
        }
    }
    // The selection follows the contents, so repeating the command moves the same channels on.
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
        CTavrikDoc::StepScope step(doc, StepName(steps::kFill, Count(rows.size())));
        result = channel::FillFrequencies(step.Image(), rows, dialog.Plan());
    }
    // The fault is wrapped as a list of one refusal, so its message comes from the same function
    // as those of FillDown. Finish is not called on this path.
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
            // A set, so a channel selected in several columns counts once in the step name:
            // channels 3 to 6 in two columns count as 4. The source channel is included.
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
            // The cast requires FillField to number its fields as ChannelModel numbers its columns
            // from kRxFreq to kName; a change to one must be matched in the other.
            const auto field = static_cast<channel::FillField>(column);
            // The first selected channel is the source and the rest are targets: from 5, 6 and 9,
            // the value of 5 goes to 6 and 9.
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
        // With no target left that can be written there is nothing to ask, so the refusals are
        // shown as a warning.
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
            // Declining leaves the document as it was, since only the trial copy has been written.
            return;
        }
    }
    const ImageBytes before = doc.Image();
    {
        CTavrikDoc::StepScope step(doc, StepName(steps::kFillDown, Count(rows.size())));
        // The same fill on the real image. The refusals were collected and answered for in the
        // trial, so no list is passed.
        fill(step.Image(), nullptr);
    }
    // Done here and not through Finish, which would also select channels; the user's selection
    // here is of cells in particular columns.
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
            doc,
            StepName(byFrequency ? steps::kSortFrequency : steps::kSortName, Count(rows.size())));
        SortChannels(step.Image(), rows,
                     byFrequency ? ChannelSortKey::RxFrequency : ChannelSortKey::Name);
    }
    // Sorting only rearranges contents among the selected numbers, so the same rows are selected
    // again. Rows already in order leave the bytes equal and the document unmarked.
    Finish(doc.Image() != before, rows);
}

void RowCommands::MoveBefore(int before) {
    const std::vector<int> rows = m_table.SelectedChannels();
    const int start = MovedChannelsStart(rows, before);
    // Zero can stand for "nothing to move" because channel numbers start at 1.
    if (start == 0) {
        return;
    }
    CTavrikDoc& doc = m_shell.Document();
    const ImageBytes old = doc.Image();
    {
        CTavrikDoc::StepScope step(doc, CountedStep(steps::kMoveOne, steps::kMoveMany, rows));
        MoveChannelsBefore(step.Image(), rows, before);
    }
    // The moved rows end up side by side even if they were apart: rows 3 and 7 with a start of 10
    // are selected as 10 and 11.
    std::vector<int> moved;
    for (size_t i = 0; i < rows.size(); ++i) {
        moved.push_back(start + static_cast<int>(i));
    }
    Finish(doc.Image() != old, moved);
}

// Call it after the step's scope has closed. The selection is set last, after the refresh, and
// also when nothing changed.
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
        // This context limits the keys to the widgets the action was added to and their children,
        // so the action must also be added to the table. The table does not become its owner.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        table.addAction(action);
    }
}

}  // namespace tavrik::gui

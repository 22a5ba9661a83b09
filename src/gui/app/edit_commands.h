// SPDX-License-Identifier: GPL-3.0-or-later
// What the Edit menu does: the undo and redo texts that name the step, and the row
// commands of the channel table. Rows travel through the clipboard as CSV text in the
// generic channel CSV format, so they move between two windows of the program and to and
// from a spreadsheet. Every row command that changes the image is one named undo step,
// marks the document modified and refreshes the views.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "image/step_name.h"

class QAction;
class QWidget;

namespace tavrik {
struct ImportReport;
}

namespace tavrik::gui {

class ChannelTable;
class Shell;

// A step name in the current language, to stand inside a sentence ("edit of channel 12").
QString StepNameText(const StepName& step);

// The text of the Undo or Redo item: the item's own text (itemKey) when there is no step,
// else the format (formatKey, "Undo %1") with the step's name, keeping the item's mnemonic
// and key hint.
QString StepMenuText(const char* itemKey, const char* formatKey, const StepName& stepName);

// The report of an import or a paste in a box with the caption's text: the summary, and the
// first issues in a scrolling list (ReportDialog).
void ShowImportReport(QWidget* parent, const ImportReport& report, const char* captionKey);

// The keys of the row commands (cut, copy, paste and the rest) belong to the channel table:
// they act on its rows while it, or its open cell editor, has the keyboard focus; with the
// focus in another control that control keeps its own meaning of the keys. Chosen from the
// menu the commands act on the table's rows wherever the focus is.
void BindRowCommandKeys(ChannelTable& table, const std::vector<QAction*>& rowCommands);

// The MIME type the copied rows carry beside plain text.
inline constexpr const char* kCsvMimeType = "text/csv";

// The row commands, on the rows of the selected cells (or the current row).
class RowCommands {
  public:
    RowCommands(Shell& shell, ChannelTable& table) : m_shell(shell), m_table(table) {}

    void Copy();
    void Cut();
    // Rows of the clipboard into consecutive channels from the first selected row; rows
    // beyond channel 99, and rows that cannot be stored, are reported.
    void Paste();
    // Empties the channels in place.
    void Delete();
    // An empty channel at the first selected row; refused while channel 99 is in use.
    void InsertEmpty();
    // Each selected channel changes places with its neighbour; nothing happens when the
    // first (last) selected one is channel 1 (99).
    void Move(bool up);

    // Edit > Fill frequencies: a band plan asked in a dialog, programmed into the selected
    // channels in order. The dialog refuses a plan that leaves the model's range, and asks
    // before programmed channels are overwritten.
    void FillFrequencies();
    // Ctrl+D: in each column, the first selected cell's value copied down the selection.
    // Targets that cannot receive or transmit where the copy would put them are left as
    // they are: alone they refuse the fill with a message, beside others they are listed
    // in a question whether to fill the rest.
    void FillDown();
    // The selected channels sorted among their own numbers (byFrequency, else by name).
    void Sort(bool byFrequency);
    // The selected rows dragged in front of channel `before` (100: after the last).
    void MoveBefore(int before);

  private:
    void DeleteAs(const StepKind& one, const StepKind& many);
    // Ends a command that changed the image (or not): marks, refreshes and selects.
    void Finish(bool changed, const std::vector<int>& select);

    Shell& m_shell;
    ChannelTable& m_table;
};

}  // namespace tavrik::gui

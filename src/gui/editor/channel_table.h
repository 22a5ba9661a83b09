// SPDX-License-Identifier: GPL-3.0-or-later
// The channel grid: a table view over ChannelModel whose cells are edited in place by the
// cell editors. An edit starts on a click or on Enter; Enter or leaving the editor commits,
// Esc puts the old text back and ends the edit without storing anything. A click in the
// channel-number column selects whole rows (Shift and Ctrl extend), for the row commands
// of the Edit menu; Shift and Ctrl also extend over data cells without opening an editor.
//
// The keys work as in a spreadsheet: F2 opens the current cell with its text selected, a
// typed character opens it with that character (a list cell drops its list down and marks
// the item the typed text names), Enter commits and moves down, Tab and Shift+Tab commit
// and move across, in a dropped-down list as well, Esc cancels, Delete empties the
// selected cells. Without an open editor Tab leaves the table, so that the keyboard
// reaches the other controls. Ctrl+Enter, or the grid's "Set for selected channels", gives
// the committed value to every selected channel of the column, as one undo step.
//
// Every key that moves the current cell moves the selection with it, Shift extending it
// from where it began, so that a command acts on the cells shown as selected; a command
// whose selection is out of sight scrolls it into view first.
#pragma once

#include <QFont>
#include <QHash>
#include <QStringList>
#include <QTableView>
#include <string>
#include <vector>

#include "editor/channel_delegate.h"

namespace tavrik::gui {

class ChannelModel;

class ChannelTable : public QTableView {
    Q_OBJECT
  public:
    explicit ChannelTable(ChannelModel* model, QWidget* parent = nullptr);

    ChannelModel* Model() const { return m_model; }
    QWidget* OpenEditor() const { return IsEditing() ? m_delegate->OpenEditor() : nullptr; }
    bool IsEditing() const { return state() == EditingState; }
    // Stores what the open editor holds and closes it (before the document is replaced,
    // saved or closed).
    void CommitPendingEdit();
    // Closes the open editor without storing (the rows are about to be refilled).
    void CancelPendingEdit();

    // The channels of the rows holding a selected cell, ascending; the current row's channel
    // when nothing is selected; empty when there is no current row either. The row
    // commands act on these: a selection out of sight is scrolled into view first.
    std::vector<int> SelectedChannels();
    // Selects the whole rows of these channels and makes the first of them current.
    void SelectChannels(const std::vector<int>& channels);

    // Does nothing: typing on the table never moves the current cell.
    void keyboardSearch(const QString& search) override;

    // The channels of the visible rows whose cell of the column is selected, ascending.
    std::vector<int> SelectedChannelsIn(int column) const;
    // Opens the editor of the cell so that its commit goes to every selected channel of
    // its column. False when the cell cannot be edited.
    bool EditForSelection(const QModelIndex& cell);
    // Empties the selected cells (the current one when none is), as one undo step.
    void ClearSelectedCells();

    // Rows of empty channels hidden, or all rows shown; the rows keep their channel numbers.
    void SetHideEmpty(bool hide);
    bool HidesEmpty() const { return m_hideEmpty; }
    // Makes the channel's cell current and selected, and scrolls to it. column < 0 keeps the
    // current column. False when the channel's row is hidden.
    bool GoToChannel(int channel, int column = -1);

    // Whether "Set for selected channels" has something to do for the cell: an editable
    // cell whose column has more than one selected channel.
    bool CanSetForSelection(const QModelIndex& cell) const;

    // The table's accessible name and its sizes, in the current language and font.
    void Translate();
    // Rows and columns sized so that every text is whole in the table's font; a column the
    // user widened keeps the width given.
    void FitToFont();
    // Measures what the cells show now, and the given texts, in the table's font, ahead of
    // the next FitToFont (a language switch), which then finds them measured. Changes no
    // size.
    void MeasureAhead(const QStringList& texts);
    // The words the cells can show (no tone, bandwidths, powers) in a language file.
    static QStringList CellWordsIn(const std::string& languageFile);

    // The row commands shown in the grid's context menu after "Set for selected channels";
    // a null entry stands for a separator.
    void SetContextActions(std::vector<QAction*> actions) { m_contextActions = std::move(actions); }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    // A commit meant for the selection goes to all its channels of the column.
    void commitData(QWidget* editor) override;
    // A list closed from its drop-down leaves the keyboard nowhere: it comes back here.
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void mousePressEvent(QMouseEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    // A refill of the model repaints only the rows it changed.
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;

  private:
    // Opens the current cell for a typed character; false when the cell takes none.
    bool EditByTyping(QKeyEvent* event);
    // Scrolls the selection (the current cell when nothing is selected) into view when no
    // part of it is in sight.
    void RevealSelection();
    bool CommitToSelection(QWidget* editor);
    void MoveCurrent(int rows, int columns);
    void UpdateHiddenRows();
    // Tells a screen reader the cell's new value once its edit is stored.
    void AnnounceCell(const QModelIndex& cell);
    void RememberColumnWidth(int column, int width);
    // The width of a text in the table's font, measured once per font.
    int TextWidth(const QFontMetrics& metrics, const QString& text);
    // The widths kept are for this font: those of another font, or too many, are forgotten.
    void KeepWidthsFor(const QFont& font);

    Qt::KeyboardModifiers m_pressModifiers;
    bool m_hideEmpty = false;
    // A question of CommitToSelection is open: the editor losing the keyboard to it must
    // not commit the same value a second time.
    bool m_askingForSelection = false;
    // The columns are being sized by the program, not widened by the user.
    bool m_fitting = false;
    // What FitToFont measured, for the font it measured in: widths by text, and the widest
    // of the tone list's fixed texts (< 0: not measured yet).
    QFont m_measuredFont;
    QHash<QString, int> m_textWidths;
    int m_toneWidest = -1;
    int m_toneRows = 0;
    std::vector<QAction*> m_contextActions;
    ChannelModel* m_model;
    ChannelDelegate* m_delegate;
};

}  // namespace tavrik::gui

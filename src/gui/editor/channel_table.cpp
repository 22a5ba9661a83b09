// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/channel_table.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSettings>
#include <QStyle>
#include <QTimer>
#include <algorithm>
#include <map>
#include <set>

#include "common/grid_geometry.h"
#include "common/message_box.h"
#include "common/tone_list.h"
#include "editor/cell_editors.h"
#include "editor/channel_model.h"
#include "editor/grid_keys.h"
#include "editor/selection_edits.h"
#include "i18n/language.h"
#include "i18n/user_settings.h"
#include "image/tavrik_doc.h"

namespace tavrik::gui {
namespace {

using namespace grid_keys;

static_assert(grid::kColumnCount == ChannelModel::kColumnCount);

// A header of the grid. The column header has a fixed height and fixed column widths, the
// row header fixed row heights and is never shown, so the size a section's text would need
// is never used; measuring it (the base class measures every section, in bold) would cost
// a bold font and 107 texts before the first frame.
class FixedHeader : public QHeaderView {
  public:
    FixedHeader(Qt::Orientation orientation, QWidget* parent) : QHeaderView(orientation, parent) {}

  protected:
    QSize sectionSizeFromContents(int logicalIndex) const override {
        if (orientation() == Qt::Horizontal) {
            return {sectionSize(logicalIndex), grid::kHeaderHeight};
        }
        return {0, sectionSize(logicalIndex)};
    }
};

}  // namespace

ChannelTable::ChannelTable(ChannelModel* model, QWidget* parent)
    : QTableView(parent), m_model(model), m_delegate(new ChannelDelegate(this)) {
    setHorizontalHeader(new FixedHeader(Qt::Horizontal, this));
    setVerticalHeader(new FixedHeader(Qt::Vertical, this));
    // The row header is never shown; set up before the model arrives, it lays out its 99
    // sections once at the fixed row height.
    QHeaderView* side = verticalHeader();
    side->hide();
    side->setSectionResizeMode(QHeaderView::Fixed);
    side->setMinimumSectionSize(grid::kRowHeight);
    side->setDefaultSectionSize(grid::kRowHeight);

    setModel(model);
    setItemDelegate(m_delegate);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    // The arrow keys move between cells; Tab and Shift+Tab leave the table for the other
    // controls, or a keyboard user could never get out of its 693 data cells.
    setTabKeyNavigation(false);

    QHeaderView* top = horizontalHeader();
    // A column can be widened by dragging its header's edge; the width is remembered.
    top->setSectionResizeMode(QHeaderView::Interactive);
    top->setSectionsClickable(false);
    top->setHighlightSections(false);
    top->setDefaultAlignment(Qt::AlignCenter);
    top->setFixedHeight(grid::kHeaderHeight);
    for (int c = 0; c < ChannelModel::kColumnCount; ++c) {
        setColumnWidth(c, grid::kColumnWidths[c]);
    }

    // All eight columns stay in view, and the grid grows only in height: its columns keep
    // their widths, so more width would only add an empty strip.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFixedWidth(2 * frameWidth() + verticalScrollBar()->sizeHint().width() + grid::kTableWidth);
    connect(top, &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        if (!m_fitting) {
            RememberColumnWidth(column, width);
        }
        int total = 0;
        for (int c = 0; c < ChannelModel::kColumnCount; ++c) {
            total += columnWidth(c);
        }
        setFixedWidth(2 * frameWidth() + verticalScrollBar()->sizeHint().width() + total);
    });

    // Keyboard work starts on channel 1's receive frequency.
    selectionModel()->setCurrentIndex(model->index(0, ChannelModel::kRxFreq),
                                      QItemSelectionModel::NoUpdate);

    connect(m_delegate, &ChannelDelegate::MoveAfterEdit, this, &ChannelTable::MoveCurrent);
    connect(model, &QAbstractItemModel::dataChanged, this, [this] {
        if (m_hideEmpty) {
            UpdateHiddenRows();
        }
    });

    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        // A click with Shift or Ctrl extends the selection; only a plain click edits.
        if ((index.flags() & Qt::ItemIsEditable) &&
            !(m_pressModifiers & (Qt::ShiftModifier | Qt::ControlModifier))) {
            edit(index);
        }
    });
}

bool ChannelTable::CanSetForSelection(const QModelIndex& cell) const {
    return cell.isValid() && (cell.flags() & Qt::ItemIsEditable) &&
           SelectedChannelsIn(cell.column()).size() > 1;
}

void ChannelTable::AnnounceCell(const QModelIndex& cell) {
    if (!cell.isValid()) {
        return;
    }
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(this);
    QAccessibleTableInterface* grid = view != nullptr ? view->tableInterface() : nullptr;
    QAccessibleInterface* item =
        grid != nullptr ? grid->cellAt(cell.row(), cell.column()) : nullptr;
    if (item == nullptr) {
        return;
    }
    // The cell's name is its text: a changed name is what a screen reader speaks for the
    // cell that has the focus, where it would otherwise only hear of the table again.
    QAccessibleEvent changed(item, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

void ChannelTable::CommitPendingEdit() {
    if (state() != EditingState) {
        return;
    }
    if (QWidget* editor = OpenEditor()) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void ChannelTable::CancelPendingEdit() {
    if (state() != EditingState) {
        return;
    }
    if (QWidget* editor = OpenEditor()) {
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    }
}

std::vector<int> ChannelTable::SelectedChannels() {
    RevealSelection();
    std::vector<int> channels;
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) {
        // A row out of sight is out of reach of the row commands too.
        if (!isRowHidden(index.row())) {
            channels.push_back(ChannelModel::ChannelOfRow(index.row()));
        }
    }
    if (channels.empty() && currentIndex().isValid() && !isRowHidden(currentIndex().row())) {
        channels.push_back(ChannelModel::ChannelOfRow(currentIndex().row()));
    }
    std::sort(channels.begin(), channels.end());
    channels.erase(std::unique(channels.begin(), channels.end()), channels.end());
    return channels;
}

void ChannelTable::SelectChannels(const std::vector<int>& channels) {
    QItemSelection selection;
    for (int channel : channels) {
        const int row = ChannelModel::RowOfChannel(channel);
        if (row >= 0 && row < m_model->rowCount()) {
            selection.select(m_model->index(row, 0),
                             m_model->index(row, ChannelModel::kColumnCount - 1));
        }
    }
    if (selection.isEmpty()) {
        return;
    }
    const QModelIndex first = selection.constFirst().topLeft();
    const int column = currentIndex().isValid() ? currentIndex().column() : 0;
    selectionModel()->setCurrentIndex(m_model->index(first.row(), column),
                                      QItemSelectionModel::NoUpdate);
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    scrollTo(m_model->index(first.row(), column));
}

void ChannelTable::mousePressEvent(QMouseEvent* event) {
    m_pressModifiers = event->modifiers();
    QTableView::mousePressEvent(event);
}

QItemSelectionModel::SelectionFlags ChannelTable::selectionCommand(const QModelIndex& index,
                                                                   const QEvent* event) const {
    if (event != nullptr && event->type() == QEvent::KeyPress &&
        IsCursorKey(static_cast<const QKeyEvent*>(event)->key())) {
        // The base class leaves the selection behind on a move with Ctrl (Ctrl+Home, Ctrl+End,
        // Ctrl+arrows), so that Delete or Cut acted on cells far from the cursor. A moving
        // key takes the selection along; Shift, with or without Ctrl, extends it.
        return (static_cast<const QKeyEvent*>(event)->modifiers() & Qt::ShiftModifier)
                   ? QItemSelectionModel::SelectCurrent
                   : QItemSelectionModel::ClearAndSelect;
    }
    QItemSelectionModel::SelectionFlags command = QTableView::selectionCommand(index, event);
    // The channel-number column stands for its row.
    if (index.isValid() && index.column() == ChannelModel::kNumber && event != nullptr &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove)) {
        command |= QItemSelectionModel::Rows;
        // The base class would toggle each cell of the row by its own state; the row is
        // toggled as one, by the state of its first data cell.
        if (command & QItemSelectionModel::Toggle) {
            const bool selected = selectionModel()->isSelected(index.siblingAtColumn(1));
            command &= ~QItemSelectionModel::Toggle;
            command |= selected ? QItemSelectionModel::Deselect : QItemSelectionModel::Select;
        }
    }
    return command;
}

void ChannelTable::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                               const QList<int>& roles) {
    const auto* changes = m_model->RefillChanges();
    if (changes == nullptr || IsEditing()) {
        QTableView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    // The whole table is announced; repainting the cells that stayed as they were is most
    // of a refresh's cost and shows nothing new. Each row repaints one stretch, from its
    // first changed cell to its last, grid lines included: rows changed alike then join
    // into one area, where separate cells would each be painted with their grid lines as
    // an area of their own.
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        const ChannelModel::ChangedColumns& columns = (*changes)[static_cast<size_t>(row)];
        if (columns.none() || isRowHidden(row)) {
            continue;
        }
        int first = bottomRight.column() + 1;
        int last = topLeft.column() - 1;
        for (int c = topLeft.column(); c <= bottomRight.column(); ++c) {
            if (columns.test(static_cast<size_t>(c))) {
                first = std::min(first, c);
                last = c;
            }
        }
        if (first <= last) {
            const int left = columnViewportPosition(first);
            const int right = columnViewportPosition(last) + columnWidth(last);
            viewport()->update(QRect(left, rowViewportPosition(row), right - left, rowHeight(row)));
        }
    }
}

void ChannelTable::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    // A drag over the number cells selects the rows they stand for, also where it runs
    // past the first or the last row (the base class selects nothing when a corner of the
    // rectangle misses a cell).
    if (!(command & QItemSelectionModel::Rows)) {
        QTableView::setSelection(rect, command);
        return;
    }
    const QRect r = rect.normalized();
    const int last = m_model->rowCount() - 1;
    int top = rowAt(r.top());
    int bottom = rowAt(r.bottom());
    if (top < 0 && bottom < 0) {
        return;
    }
    top = top < 0 ? 0 : top;
    bottom = bottom < 0 ? last : bottom;
    const QItemSelection rows(m_model->index(top, ChannelModel::kNumber),
                              m_model->index(bottom, ChannelModel::kColumnCount - 1));
    selectionModel()->select(rows, command);
}

void ChannelTable::RevealSelection() {
    const QRect sight = viewport()->rect();
    QModelIndex first;
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) {
        if (isRowHidden(index.row())) {
            continue;
        }
        if (visualRect(index).intersects(sight)) {
            return;
        }
        if (!first.isValid() || index.row() < first.row()) {
            first = index;
        }
    }
    const QModelIndex current = currentIndex();
    if (first.isValid()) {
        scrollTo(selectionModel()->isSelected(current) ? current : first);
    } else if (current.isValid() && !isRowHidden(current.row()) &&
               !visualRect(current).intersects(sight)) {
        scrollTo(current);
    }
}

std::vector<int> ChannelTable::SelectedChannelsIn(int column) const {
    std::set<int> channels;
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) {
        if (index.column() == column && !isRowHidden(index.row())) {
            channels.insert(ChannelModel::ChannelOfRow(index.row()));
        }
    }
    return {channels.begin(), channels.end()};
}

bool ChannelTable::EditForSelection(const QModelIndex& cell) {
    if (!cell.isValid() || !(cell.flags() & Qt::ItemIsEditable)) {
        return false;
    }
    CommitPendingEdit();
    selectionModel()->setCurrentIndex(cell, QItemSelectionModel::NoUpdate);
    if (!edit(cell, AllEditTriggers, nullptr)) {
        return false;
    }
    QWidget* editor = OpenEditor();
    if (editor == nullptr) {
        return false;
    }
    editor->setProperty(kForSelection, true);
    if (auto* list = qobject_cast<QComboBox*>(editor)) {
        list->showPopup();
    }
    return true;
}

void ChannelTable::commitData(QWidget* editor) {
    const QModelIndex cell = m_delegate->EditedIndex();
    if (editor != nullptr && editor->property(kForSelection).toBool() &&
        CommitToSelection(editor)) {
        AnnounceCell(cell);
        return;
    }
    const QString before = cell.data().toString();
    QTableView::commitData(editor);
    if (cell.isValid() && cell.data().toString() != before) {
        AnnounceCell(cell);
    }
}

void ChannelTable::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    const QWidget* focus = QApplication::focusWidget();
    const bool ours = focus == nullptr || focus == this || isAncestorOf(focus) ||
                      (editor != nullptr && editor->isAncestorOf(focus));
    QTableView::closeEditor(editor, hint);
    if (ours && QApplication::focusWidget() != this) {
        setFocus(Qt::OtherFocusReason);
    }
}

bool ChannelTable::CommitToSelection(QWidget* editor) {
    if (m_askingForSelection) {
        return true;
    }
    const QModelIndex cell = m_delegate->EditedIndex();
    if (!cell.isValid() || editor != m_delegate->OpenEditor()) {
        return false;
    }
    selection_edits::SetRequest request;
    request.column = cell.column();
    request.source = ChannelModel::ChannelOfRow(cell.row());
    request.channels = SelectedChannelsIn(cell.column());
    const RadioImage& image = m_model->Document().Image();
    // Who takes the value is counted before anything is stored.
    if (selection_edits::CountTakers(image, request) < 2) {
        return false;  // the cell alone: an ordinary commit
    }
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        request.value.text = line->text().toStdString();
        const auto* freq = qobject_cast<CFreqEdit*>(line);
        const auto* name = qobject_cast<CNameEdit*>(line);
        // A source left as it was shown keeps its bytes, as a plain commit does.
        request.sourceChanged = line->text() != (freq   ? freq->SavedText()
                                                 : name ? name->SavedText()
                                                        : QString());
    } else if (auto* list = qobject_cast<QComboBox*>(editor)) {
        if (list->currentIndex() < 0) {
            return true;
        }
        request.value.position = list->currentIndex();
    }
    // Tried on a copy first: a channel whose transmit frequency the model cannot store
    // keeps what it has, and the user hears of it before anything is written.
    const selection_edits::SetTrial trial = selection_edits::TrySet(image, request);
    if (trial.refused.empty()) {
        selection_edits::ApplySet(*m_model, request, trial);
        return true;
    }
    // The question waits until the editor is gone: a box opened while it commits takes the
    // keyboard from it, and the editor would close under the commit still running.
    const bool othersTake = trial.OthersTake(request.source);
    const QString text = selection_edits::RefusalText(image, request, trial);
    m_askingForSelection = true;
    QTimer::singleShot(0, this, [this, text, othersTake, request, trial] {
        m_askingForSelection = false;
        if (!othersTake) {
            ShowError(this, text, Text("IDS_ERROR"));
        } else if (AskOkCancel(this, text, Text("IDS_PROMPT"))) {
            selection_edits::ApplySet(*m_model, request, trial);
        }
    });
    return true;
}

void ChannelTable::ClearSelectedCells() {
    RevealSelection();
    std::map<int, std::set<int>> cells;  // channel -> columns
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) {
        if (index.column() != ChannelModel::kNumber && !isRowHidden(index.row())) {
            cells[ChannelModel::ChannelOfRow(index.row())].insert(index.column());
        }
    }
    const QModelIndex current = currentIndex();
    if (cells.empty() && current.isValid() && current.column() != ChannelModel::kNumber) {
        cells[ChannelModel::ChannelOfRow(current.row())].insert(current.column());
    }
    selection_edits::ClearCells(*m_model, cells);
}

void ChannelTable::SetHideEmpty(bool hide) {
    m_hideEmpty = hide;
    UpdateHiddenRows();
}

void ChannelTable::UpdateHiddenRows() {
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const bool hidden =
            m_hideEmpty && m_model->Cells(ChannelModel::ChannelOfRow(row)).text[1].empty();
        if (isRowHidden(row) != hidden) {
            setRowHidden(row, hidden);
        }
    }
    // The current cell stays on a row in sight: the next one down, else the one above.
    const QModelIndex current = currentIndex();
    if (current.isValid() && isRowHidden(current.row())) {
        const int rows = m_model->rowCount();
        for (int distance = 1; distance < rows; ++distance) {
            for (int row : {current.row() + distance, current.row() - distance}) {
                if (row >= 0 && row < rows && !isRowHidden(row)) {
                    selectionModel()->setCurrentIndex(current.siblingAtRow(row),
                                                      QItemSelectionModel::ClearAndSelect);
                    return;
                }
            }
        }
    }
}

bool ChannelTable::GoToChannel(int channel, int column) {
    const int row = ChannelModel::RowOfChannel(channel);
    if (row < 0 || row >= m_model->rowCount() || isRowHidden(row)) {
        return false;
    }
    if (column < 0) {
        column = currentIndex().isValid() ? currentIndex().column() : ChannelModel::kRxFreq;
    }
    const QModelIndex cell = m_model->index(row, column);
    selectionModel()->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect);
    scrollTo(cell, QAbstractItemView::PositionAtCenter);
    return true;
}

void ChannelTable::contextMenuEvent(QContextMenuEvent* event) {
    QModelIndex cell = currentIndex();
    QPoint at = event->globalPos();
    if (event->reason() == QContextMenuEvent::Keyboard) {
        at = viewport()->mapToGlobal(visualRect(cell).center());
    } else {
        cell = indexAt(event->pos());
    }
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("tavrikGridMenu"));
    QAction* setForSelection = menu.addAction(Text("Menu_Grid_Set_Selected"));
    setForSelection->setObjectName(QStringLiteral("setForSelection"));
    setForSelection->setEnabled(CanSetForSelection(cell));
    if (!m_contextActions.empty()) {
        menu.addSeparator();
    }
    for (QAction* action : m_contextActions) {
        if (action == nullptr) {
            menu.addSeparator();
        } else {
            menu.addAction(action);
        }
    }
    if (menu.exec(at) == setForSelection) {
        EditForSelection(cell);
    }
    event->accept();
}

}  // namespace tavrik::gui

#include "editor/channel_table.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <algorithm>

#include "common/grid_geometry.h"
#include "common/message_box.h"
#include "editor/cell_editors.h"
#include "editor/channel_model.h"

namespace tavrik::gui {
namespace {

static_assert(grid::kColumnCount == ChannelModel::kColumnCount);

int ValueOf(const QModelIndex& index) {
    return index.data(ChannelModel::kValueRole).toInt();
}

enum class EditKey { None, Undo, Redo };

// The document's undo and redo keys. Inside a text editor they work on the typing instead.
EditKey EditKeyOf(const QKeyEvent* event) {
    const QKeySequence key(event->keyCombination().toCombined() & ~Qt::KeypadModifier);
    for (const char* undo : {"Ctrl+Z", "Alt+Backspace"}) {
        if (key == QKeySequence(QString::fromLatin1(undo))) {
            return EditKey::Undo;
        }
    }
    for (const char* redo : {"Ctrl+Y", "Ctrl+Shift+Z"}) {
        if (key == QKeySequence(QString::fromLatin1(redo))) {
            return EditKey::Redo;
        }
    }
    return EditKey::None;
}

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

// ---- ChannelDelegate

QWidget* ChannelDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                       const QModelIndex& index) const {
    QWidget* editor = nullptr;
    switch (index.column()) {
        case ChannelModel::kRxFreq:
        case ChannelModel::kTxFreq:
            editor = new CFreqEdit(parent);
            break;
        case ChannelModel::kRxTone:
        case ChannelModel::kTxTone:
            editor = new CToneCombo(parent);
            break;
        case ChannelModel::kBandwidth:
        case ChannelModel::kPower: {
            auto* choice = new CCellCombo(parent);
            if (index.column() == ChannelModel::kBandwidth) {
                choice->addItems({Text("IDS_NARROW"), Text("IDS_WIDE")});
            } else {
                choice->addItems({Text("IDS_LOW"), Text("IDS_HIGH")});
            }
            editor = choice;
            break;
        }
        case ChannelModel::kName:
            editor = new CNameEdit(parent);
            break;
        default:
            return nullptr;
    }
    if (auto* list = qobject_cast<QComboBox*>(editor)) {
        // Picking an item commits it at once.
        connect(list, &QComboBox::activated, this, [this, list](int) {
            auto* self = const_cast<ChannelDelegate*>(this);
            emit self->commitData(list);
            emit self->closeEditor(list, QAbstractItemDelegate::NoHint);
        });
    }
    m_editor = editor;
    return editor;
}

void ChannelDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const QString text = index.data(Qt::EditRole).toString();
    if (auto* freq = qobject_cast<CFreqEdit*>(editor)) {
        freq->SetCellText(text);
    } else if (auto* name = qobject_cast<CNameEdit*>(editor)) {
        name->SetCellText(text);
    } else if (auto* tone = qobject_cast<CToneCombo*>(editor)) {
        tone->SetCellText(text);
        // The stored code decides, also where two list texts begin alike.
        tone->setCurrentIndex(ValueOf(index));
    } else if (auto* choice = qobject_cast<CCellCombo*>(editor)) {
        choice->SetCellText(text);
        choice->setCurrentIndex(ValueOf(index) != 0 ? 1 : 0);
    }
}

void ChannelDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                   const QModelIndex& index) const {
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        // A cell opened and left as it was shown stores nothing: its text is the shown form
        // of what the image holds, and putting it through the commit rules again would
        // snap a frequency read from a radio onto the raster and rework its offset.
        const auto* freq = qobject_cast<CFreqEdit*>(line);
        const auto* name = qobject_cast<CNameEdit*>(line);
        const QString& shown = freq != nullptr   ? freq->SavedText()
                               : name != nullptr ? name->SavedText()
                                                 : line->text();
        if (line->text() == shown) {
            return;
        }
        model->setData(index, line->text(), Qt::EditRole);
    } else if (auto* list = qobject_cast<QComboBox*>(editor)) {
        if (list->currentIndex() >= 0) {
            model->setData(index, list->currentIndex(), Qt::EditRole);
        }
    }
}

void ChannelDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                           const QModelIndex&) const {
    editor->setGeometry(option.rect);
}

bool ChannelDelegate::eventFilter(QObject* object, QEvent* event) {
    // While a frequency or a name is being typed, the undo keys take back typing in the
    // editor rather than an earlier step of the document: the shortcut is claimed for the
    // editor and carried out here, since the line edit itself knows only some of the keys.
    if (auto* line = qobject_cast<QLineEdit*>(object);
        line != nullptr &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        const EditKey key = EditKeyOf(static_cast<QKeyEvent*>(event));
        if (key != EditKey::None) {
            if (event->type() == QEvent::KeyPress) {
                key == EditKey::Undo ? line->undo() : line->redo();
            }
            event->accept();
            return true;
        }
    }
    if (auto* editor = qobject_cast<QWidget*>(object);
        editor != nullptr && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter commits here, once: left to the base class the commit would be queued
            // while the editor's own Enter handling moves the focus away, which commits
            // first, and the queued commit would then find its editor gone.
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // Put the shown text back; the base class then ends the edit without a commit.
        if (auto* freq = qobject_cast<CFreqEdit*>(object)) {
            freq->RestoreSaved();
        } else if (auto* name = qobject_cast<CNameEdit*>(object)) {
            name->RestoreSaved();
        } else if (auto* tone = qobject_cast<CToneCombo*>(object)) {
            tone->RestoreSaved();
        } else if (auto* choice = qobject_cast<CCellCombo*>(object)) {
            choice->RestoreSaved();
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

// ---- ChannelTable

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
    top->setSectionResizeMode(QHeaderView::Fixed);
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

    // Keyboard work starts on channel 1's receive frequency.
    selectionModel()->setCurrentIndex(model->index(0, ChannelModel::kRxFreq),
                                      QItemSelectionModel::NoUpdate);

    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        // A click with Shift or Ctrl extends the selection; only a plain click edits.
        if ((index.flags() & Qt::ItemIsEditable) &&
            !(m_pressModifiers & (Qt::ShiftModifier | Qt::ControlModifier))) {
            edit(index);
        }
    });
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

std::vector<int> ChannelTable::SelectedChannels() const {
    std::vector<int> channels;
    for (const QModelIndex& index : selectionModel()->selectedIndexes()) {
        channels.push_back(ChannelModel::ChannelOfRow(index.row()));
    }
    if (channels.empty() && currentIndex().isValid()) {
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
    const std::bitset<kChannelCount>* changes = m_model->RefillChanges();
    if (changes == nullptr || IsEditing()) {
        QTableView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    // The whole table is announced; repainting the rows that stayed as they were is most of
    // a refresh's cost and shows nothing new.
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        if (changes->test(static_cast<size_t>(row)) && !isRowHidden(row)) {
            viewport()->update(
                QRect(0, rowViewportPosition(row), viewport()->width(), rowHeight(row)));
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

void ChannelTable::keyboardSearch(const QString&) {
    // The view's type-ahead search would make the row whose text begins with the typed
    // characters current, so that the digits of a frequency meant for one channel end up
    // in another. Typed characters leave the current cell where it is.
}

void ChannelTable::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && state() != EditingState) {
        const QModelIndex current = currentIndex();
        if (current.isValid() && (current.flags() & Qt::ItemIsEditable)) {
            edit(current);
        }
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

}  // namespace tavrik::gui

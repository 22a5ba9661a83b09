#include "editor/channel_table.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>

#include "common/message_box.h"
#include "editor/cell_editors.h"
#include "editor/channel_model.h"

namespace tavrik::gui {
namespace {

constexpr int kColumnWidths[ChannelModel::kColumnCount] = {40, 100, 90, 100, 90, 70, 70, 70};

int ValueOf(const QModelIndex& index) {
    return index.data(ChannelModel::kValueRole).toInt();
}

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
    setModel(model);
    setItemDelegate(m_delegate);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setCornerButtonEnabled(false);

    QHeaderView* top = horizontalHeader();
    top->setSectionResizeMode(QHeaderView::Fixed);
    top->setSectionsClickable(false);
    top->setHighlightSections(false);
    top->setDefaultAlignment(Qt::AlignCenter);
    top->setFixedHeight(kHeaderHeight);
    for (int c = 0; c < ChannelModel::kColumnCount; ++c) {
        setColumnWidth(c, kColumnWidths[c]);
    }

    QHeaderView* side = verticalHeader();
    side->hide();
    side->setSectionResizeMode(QHeaderView::Fixed);
    side->setMinimumSectionSize(kRowHeight);
    side->setDefaultSectionSize(kRowHeight);

    // All eight columns stay in view, and the grid grows only in height: its columns keep
    // their widths, so more width would only add an empty strip.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    int width = 2 * frameWidth() + verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < ChannelModel::kColumnCount; ++c) {
        width += kColumnWidths[c];
    }
    setFixedWidth(width);

    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.flags() & Qt::ItemIsEditable) {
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

// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/channel_delegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QTimer>
#include <cstring>
#include <functional>

#include "common/message_box.h"
#include "common/tone_list.h"
#include "editor/cell_editors.h"
#include "editor/channel_model.h"
#include "editor/grid_keys.h"

namespace tavrik::gui {
namespace {

using namespace grid_keys;

int ValueOf(const QModelIndex& index) {
    return index.data(ChannelModel::kValueRole).toInt();
}

// Hands the events of one object to a function.
class EventHook : public QObject {
  public:
    EventHook(QObject* parent, std::function<bool(QEvent*)> handle)
        : QObject(parent), m_handle(std::move(handle)) {}

  protected:
    bool eventFilter(QObject*, QEvent* event) override { return m_handle(event); }

  private:
    std::function<bool(QEvent*)> m_handle;
};

// The current cell's mark: a frame two pixels wide in the colour of the cell's text, so
// that it stands out from the cell's background as well as the text does, whatever the
// palette. The style's own focus frame is a faint dotted line.
void DrawCurrentMark(QPainter* painter, const QStyleOptionViewItem& opt, const QPalette& view) {
    // The view's colours: a cell that cannot be edited greys its text, not its mark.
    QPalette::ColorGroup group =
        (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    const QColor ink = view.color(
        group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text);
    painter->save();
    painter->setPen(QPen(ink, 2));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(QRectF(opt.rect).adjusted(1, 1, -1, -1));
    painter->restore();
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

}  // namespace

// A cell is drawn as the Fusion style draws an item view's cell, with the text laid out
// once. The style lays every text out three times (for its size, for eliding and for
// drawing), which made the text nearly half the cost of repainting the grid. Another
// style, a text that does not fit its cell and anything but a plain one-line text are
// left to the style.
void ChannelDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    if (index.column() == ChannelModel::kNumber) {
        // The channel numbers sit on the colours of a header in the view's own palette,
        // which a style sheet or a dark theme may have changed from the application's.
        opt.backgroundBrush = opt.palette.brush(QPalette::Button);
        for (const QPalette::ColorGroup group :
             {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            opt.palette.setColor(group, QPalette::Text,
                                 opt.palette.color(group, QPalette::ButtonText));
        }
    }
    const bool current = (opt.state & QStyle::State_HasFocus) != 0;
    opt.state &= ~QStyle::State_HasFocus;
    PaintCell(painter, opt);
    if (current) {
        opt.state |= QStyle::State_HasFocus;
        DrawCurrentMark(painter, opt, option.palette);
    }
}

void ChannelDelegate::PaintCell(QPainter* painter, QStyleOptionViewItem& opt) const {
    const QWidget* widget = opt.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    constexpr auto kOther = QStyleOptionViewItem::WrapText |
                            QStyleOptionViewItem::HasCheckIndicator |
                            QStyleOptionViewItem::HasDecoration;
    if (opt.text.isEmpty() || (opt.state & QStyle::State_Editing) || (opt.features & kOther) ||
        std::strcmp(style->metaObject()->className(), "QFusionStyle") != 0 ||
        !style->styleHint(QStyle::SH_ItemView_ShowDecorationSelected, &opt, widget)) {
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        return;
    }
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = opt.rect.adjusted(margin, 0, -margin, 0);
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::ManualWrap);
    textOption.setTextDirection(opt.direction);
    textOption.setAlignment(QStyle::visualAlignment(opt.direction, opt.displayAlignment));
    QTextLayout layout(opt.text, opt.font);
    layout.setTextOption(textOption);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(textRect.width());
    line.setPosition(QPointF(0, 0));
    const bool oneLine = !layout.createLine().isValid();
    layout.endLayout();
    if (!oneLine || line.naturalTextWidth() > textRect.width() ||
        line.height() > textRect.height()) {
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        return;
    }
    // Background and selection as the style draws them, then the text.
    const QStyle::State state = opt.state;
    // A cell that is neither selected nor current, without a background of its own, has
    // nothing of the style's to draw.
    constexpr QStyle::State kStyled =
        QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver;
    if ((state & kStyled) || opt.backgroundBrush.style() != Qt::NoBrush) {
        opt.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    }

    QPalette::ColorGroup group =
        (state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(state & QStyle::State_Active)) {
        group = QPalette::Inactive;
    }
    painter->save();
    painter->setClipRect(opt.rect);
    painter->setPen(opt.palette.color(
        group, (state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
    // Placed in whole pixels as the style places it: a room above and below the text that
    // is odd leaves the spare pixel below.
    const QRect placed =
        QStyle::alignedRect(opt.direction, opt.displayAlignment,
                            QSize(textRect.width(), qRound(line.height())), textRect);
    layout.draw(painter, QPointF(textRect.left(), placed.top()));
    painter->restore();
}

QWidget* ChannelDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                       const QModelIndex& index) const {
    QWidget* editor = nullptr;
    switch (index.column()) {
        case ChannelModel::kRxFreq:
        case ChannelModel::kTxFreq:
            editor = new CFreqEdit(parent);
            break;
        case ChannelModel::kRxTone:
        case ChannelModel::kTxTone: {
            auto* tones = new CCellCombo(parent);
            FillToneList(tones);
            editor = tones;
            break;
        }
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
            list->setProperty(kPicked, true);
            emit self->commitData(list);
            emit self->closeEditor(list, QAbstractItemDelegate::NoHint);
        });
        // The drop-down's own keys: its Enter picks without moving on, Tab does nothing,
        // and its type-ahead search starts afresh after a pause, so that the first digits
        // of a tone were lost. The list's keys are handled here instead.
        list->view()->installEventFilter(new EventHook(list, [this, list](QEvent* event) {
            return const_cast<ChannelDelegate*>(this)->PopupKeyEvent(list, event);
        }));
        // A drop-down closed without a pick (Esc, a click beside it) ends the edit as Esc
        // does. The pick itself arrives just after the drop-down closes, so the check waits
        // for it.
        const auto endUnpicked = [this, list] {
            QTimer::singleShot(0, list, [this, list] {
                // Closing an editor runs the events waiting for it, this check among them:
                // an edit that ends with a pick is not ended a second time.
                if (m_editor == list && list->isVisible() && !list->view()->isVisible() &&
                    !list->property(kPicked).toBool()) {
                    auto* self = const_cast<ChannelDelegate*>(this);
                    emit self->closeEditor(list, QAbstractItemDelegate::RevertModelCache);
                }
            });
        };
        if (auto* cell = qobject_cast<CCellCombo*>(list)) {
            connect(cell, &CCellCombo::PopupHidden, this, endUnpicked);
        }
    }
    m_editor = editor;
    m_index = index;
    m_typed.clear();
    return editor;
}

void ChannelDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const QString text = index.data(Qt::EditRole).toString();
    if (auto* freq = qobject_cast<CFreqEdit*>(editor)) {
        freq->SetCellText(text);
    } else if (auto* name = qobject_cast<CNameEdit*>(editor)) {
        name->SetCellText(text);
    } else if (auto* list = qobject_cast<CCellCombo*>(editor)) {
        list->SetCellText(text);
        // The stored value decides, also where two list texts begin alike.
        const bool tone =
            index.column() == ChannelModel::kRxTone || index.column() == ChannelModel::kTxTone;
        list->setCurrentIndex(tone ? ValueOf(index) : ValueOf(index) != 0 ? 1 : 0);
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
    if (auto* list = qobject_cast<QComboBox*>(object);
        list != nullptr && event->type() == QEvent::KeyPress &&
        IsTypedText(static_cast<QKeyEvent*>(event))) {
        // A character typed on the list before it drops down: left to the list, it would
        // pick the first item that begins with that one character at once.
        list->showPopup();
        TypeIntoList(list, static_cast<QKeyEvent*>(event)->text());
        return true;
    }
    if (auto* editor = qobject_cast<QWidget*>(object);
        editor != nullptr && event->type() == QEvent::KeyPress) {
        const auto* keyEvent = static_cast<QKeyEvent*>(event);
        const int key = keyEvent->key();
        if (IsEnterKey(keyEvent)) {
            // Enter commits here, once: left to the base class the commit would be queued
            // while the editor's own Enter handling moves the focus away, which commits
            // first, and the queued commit would then find its editor gone. Ctrl+Enter
            // gives the value to the selection and stays; Enter moves on down.
            const bool forSelection = IsCtrlEnter(keyEvent);
            if (forSelection) {
                editor->setProperty(kForSelection, true);
            }
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            if (!forSelection) {
                emit MoveAfterEdit(1, 0);
            }
            return true;
        }
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            // Across to the next cell, without opening it: typing there opens it.
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            emit MoveAfterEdit(0, key == Qt::Key_Tab ? 1 : -1);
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
        } else if (auto* list = qobject_cast<CCellCombo*>(object)) {
            list->RestoreSaved();
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

bool ChannelDelegate::PopupKeyEvent(QComboBox* list, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) {
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    if (event->type() == QEvent::ShortcutOverride) {
        // The drop-down picks on Enter as early as the shortcut check; claimed here, the
        // key comes back as a key press.
        if (IsMovingCommitKey(key)) {
            key->accept();
            return true;
        }
        return false;
    }
    if (IsMovingCommitKey(key)) {
        PickFromPopup(list, key);
        return true;
    }
    if (key->key() == Qt::Key_Backspace) {
        if (!m_typed.isEmpty()) {
            m_typed.chop(1);
            MarkTypedItem(list);
        }
        return true;
    }
    if (IsTypedText(key)) {
        TypeIntoList(list, key->text());
        return true;
    }
    if (IsCursorKey(key->key())) {
        m_typed.clear();  // the mark moves on; what is typed next is a new search
    }
    return false;
}

void ChannelDelegate::TypeIntoList(QComboBox* list, const QString& text) const {
    m_typed += text;
    MarkTypedItem(list);
}

void ChannelDelegate::MarkTypedItem(QComboBox* list) const {
    const int match = m_typed.isEmpty() ? list->currentIndex() : FindTypedItem(list, m_typed);
    QAbstractItemView* view = list->view();
    if (match < 0) {
        // Nothing is marked, so that Enter cannot pick a tone other than the one typed.
        view->selectionModel()->clear();
        if (!m_typed.isEmpty()) {
            QApplication::beep();
        }
        return;
    }
    const QModelIndex item =
        list->model()->index(match, list->modelColumn(), list->rootModelIndex());
    view->setCurrentIndex(item);
    view->scrollTo(item);
}

void ChannelDelegate::PickFromPopup(QComboBox* list, const QKeyEvent* key) {
    const QModelIndex marked = list->view()->currentIndex();
    if (!marked.isValid() || !(marked.flags() & Qt::ItemIsEnabled)) {
        QApplication::beep();
        return;
    }
    // Ctrl+Enter gives the item to the selection and stays; the other keys move on as they
    // do from a text cell.
    const bool forSelection = IsCtrlEnter(key);
    if (forSelection) {
        list->setProperty(kForSelection, true);
    }
    list->setCurrentIndex(marked.row());
    list->setProperty(kPicked, true);
    list->hidePopup();
    emit commitData(list);
    emit closeEditor(list, QAbstractItemDelegate::NoHint);
    if (!forSelection) {
        const int across = key->key() == Qt::Key_Tab ? 1 : key->key() == Qt::Key_Backtab ? -1 : 0;
        emit MoveAfterEdit(across == 0 ? 1 : 0, across);
    }
}

}  // namespace tavrik::gui

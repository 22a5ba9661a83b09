#include "editor/channel_table.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <set>

#include "common/grid_geometry.h"
#include "common/message_box.h"
#include "common/tone_list.h"
#include "editor/cell_editors.h"
#include "editor/channel_model.h"
#include "exchange/channel_fill.h"
#include "i18n/language.h"
#include "i18n/user_settings.h"
#include "image/channel_set.h"
#include "image/tavrik_doc.h"

namespace tavrik::gui {
namespace {

static_assert(grid::kColumnCount == ChannelModel::kColumnCount);

int ValueOf(const QModelIndex& index) {
    return index.data(ChannelModel::kValueRole).toInt();
}

// Set on an editor whose commit goes to every selected channel of its column.
constexpr const char* kForSelection = "tavrikForSelection";
// Set on a list whose drop-down closed with a pick.
constexpr const char* kPicked = "tavrikPicked";

bool IsEnterKey(const QKeyEvent* event) {
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

bool IsCtrlEnter(const QKeyEvent* event) {
    return IsEnterKey(event) && (event->modifiers() & Qt::ControlModifier);
}

channel::Field FieldOf(int column) {
    switch (column) {
        case ChannelModel::kRxTone:
            return channel::Field::RxTone;
        case ChannelModel::kTxFreq:
            return channel::Field::TxFreq;
        case ChannelModel::kTxTone:
            return channel::Field::TxTone;
        case ChannelModel::kBandwidth:
            return channel::Field::Bandwidth;
        case ChannelModel::kPower:
            return channel::Field::Power;
        case ChannelModel::kName:
            return channel::Field::Name;
        default:
            return channel::Field::RxFreq;
    }
}

bool IsFrequencyColumn(int column) {
    return column == ChannelModel::kRxFreq || column == ChannelModel::kTxFreq;
}

// A printable character typed without Ctrl, Alt or Meta.
bool IsTypedText(const QKeyEvent* event) {
    const QString text = event->text();
    return !text.isEmpty() && text.at(0).isPrint() &&
           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// The keys that commit a cell and move on from it.
bool IsMovingCommitKey(const QKeyEvent* event) {
    return IsEnterKey(event) || event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
}

// The keys that move the current cell.
bool IsCursorKey(int key) {
    switch (key) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            return true;
        default:
            return false;
    }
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
        if (auto* tone = qobject_cast<CToneCombo*>(list)) {
            connect(tone, &CToneCombo::PopupHidden, this, endUnpicked);
        } else if (auto* choice = qobject_cast<CCellCombo*>(list)) {
            connect(choice, &CCellCombo::PopupHidden, this, endUnpicked);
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
        } else if (auto* tone = qobject_cast<CToneCombo*>(object)) {
            tone->RestoreSaved();
        } else if (auto* choice = qobject_cast<CCellCombo*>(object)) {
            choice->RestoreSaved();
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
    if (state() == EditingState) {
        QTableView::keyPressEvent(event);
        return;
    }
    if ((event->key() == Qt::Key_F10 &&
         (event->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier) ||
        (event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier)) {
        // The two keys of a context menu. Taken here, the Menu key opens it once: the
        // window system's own context menu event follows only a key left unhandled.
        const QPoint at = visualRect(currentIndex()).center();
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, viewport()->mapToGlobal(at));
        contextMenuEvent(&menu);
        event->accept();
        return;
    }
    const QModelIndex current = currentIndex();
    const bool editable = current.isValid() && (current.flags() & Qt::ItemIsEditable);
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (IsEnterKey(event)) {
        if (editable) {
            scrollTo(current);
            edit(current);
        }
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_F2 && modifiers == Qt::NoModifier) {
        // F2 opens the cell with its text selected, as Enter does: what is typed next
        // replaces it, and Home, End or an arrow key puts the caret into it instead.
        if (editable) {
            scrollTo(current);
        }
        if (editable && edit(current, AllEditTriggers, nullptr)) {
            if (auto* line = qobject_cast<QLineEdit*>(OpenEditor())) {
                line->selectAll();
            } else if (auto* list = qobject_cast<QComboBox*>(OpenEditor())) {
                list->showPopup();
            }
        }
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Delete && modifiers == Qt::NoModifier) {
        ClearSelectedCells();
        event->accept();
        return;
    }
    if (EditByTyping(event)) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

bool ChannelTable::EditByTyping(QKeyEvent* event) {
    if (!IsTypedText(event)) {
        return false;
    }
    const QString text = event->text();
    // From here the character is the table's: whatever happens, it never moves the cell.
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !(current.flags() & Qt::ItemIsEditable)) {
        return true;
    }
    scrollTo(current);  // what is typed goes where it is seen
    if (!edit(current, AllEditTriggers, nullptr)) {
        return true;
    }
    if (auto* line = qobject_cast<QLineEdit*>(OpenEditor())) {
        // The character takes the place of the text, through the field's own alphabet; one
        // the field refuses ends the edit again, or the next Enter would store an empty
        // text and clear the channel.
        line->selectAll();
        line->insert(text);
        if (line->text() != text) {
            closeEditor(line, QAbstractItemDelegate::RevertModelCache);
        }
    } else if (auto* list = qobject_cast<QComboBox*>(OpenEditor())) {
        // The list drops down with the item the character names marked; the characters
        // typed after it search on with it. The cell changes only when an item is picked.
        list->showPopup();
        m_delegate->TypeIntoList(list, text);
    }
    return true;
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

QModelIndex ChannelTable::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    QModelIndex next = QTableView::moveCursor(action, modifiers);
    // Home and End go to the first and the last field of a channel, not to its number.
    if (next.isValid() && (action == MoveHome || action == MoveEnd)) {
        next =
            next.siblingAtColumn(action == MoveHome ? ChannelModel::kRxFreq : ChannelModel::kName);
    }
    return next;
}

void ChannelTable::MoveCurrent(int rows, int columns) {
    QModelIndex current = currentIndex();
    if (!current.isValid()) {
        return;
    }
    int column = current.column();
    if (columns != 0) {
        column += columns;
        // Past the last field Tab goes on at the first field of the next channel, and
        // Shift+Tab the other way round.
        if (column > ChannelModel::kName || column < ChannelModel::kRxFreq) {
            rows = columns > 0 ? 1 : -1;
            column = columns > 0 ? ChannelModel::kRxFreq : ChannelModel::kName;
        }
    }
    QModelIndex next = current;
    if (rows != 0) {
        next = QTableView::moveCursor(rows > 0 ? MoveDown : MoveUp, Qt::NoModifier);
        if (next.row() == current.row() && columns != 0) {
            return;  // no channel beyond: stay on the cell
        }
    }
    next = next.siblingAtColumn(column);
    if (next.isValid()) {
        selectionModel()->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect);
        scrollTo(next);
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
    const int source = ChannelModel::ChannelOfRow(cell.row());
    std::vector<int> channels = SelectedChannelsIn(cell.column());
    CTavrikDoc& doc = m_model->Document();
    const channel::Field field = FieldOf(cell.column());
    // Who takes the value, counted before anything is stored, for the step's name.
    int takers = 1;
    for (int n : channels) {
        if (n != source && !doc.Image().IsRxEmpty(n) &&
            channel::IsFieldEditable(doc.Image(), n, field)) {
            ++takers;
        }
    }
    if (takers < 2) {
        return false;  // the cell alone: an ordinary commit
    }
    channel::FieldValue value;
    bool changed = true;
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        value.text = line->text().toStdString();
        const auto* freq = qobject_cast<CFreqEdit*>(line);
        const auto* name = qobject_cast<CNameEdit*>(line);
        // A source left as it was shown keeps its bytes, as a plain commit does.
        changed = line->text() != (freq ? freq->SavedText() : name ? name->SavedText() : QString());
    } else if (auto* list = qobject_cast<QComboBox*>(editor)) {
        if (list->currentIndex() < 0) {
            return true;
        }
        value.position = list->currentIndex();
    }
    // Tried on a copy first: a channel whose transmit frequency the model cannot store
    // keeps what it has, and the user hears of it before anything is written.
    RadioImage trial = doc.Image();
    std::vector<channel::FrequencyRefusal> refused;
    const std::vector<int> would =
        channel::SetForChannelsInRange(trial, field, source, value, changed, channels, &refused);
    const int column = cell.column();
    const auto apply = [this, field, source, value, changed, channels, would, column] {
        CTavrikDoc& document = m_model->Document();
        int count = 1;
        for (int n : would) {
            count += n != source ? 1 : 0;
        }
        CTavrikDoc::StepScope step(document, StepName(steps::kSetMany, {std::to_string(count)}));
        for (int n : channel::SetForChannelsInRange(step.Image(), field, source, value, changed,
                                                    channels)) {
            m_model->FillChannelRow(n);
        }
        if (IsFrequencyColumn(column)) {
            m_model->RunFrequencyCommitHook();
        }
    };
    if (refused.empty()) {
        apply();
        return true;
    }
    // The question waits until the editor is gone: a box opened while it commits takes the
    // keyboard from it, and the editor would close under the commit still running.
    const bool othersTake =
        std::any_of(would.begin(), would.end(), [source](int n) { return n != source; });
    const QString text = QString::fromStdString(ErrorText(
        othersTake ? channel::CopyQuestion(doc.Image(), channel::CopyCommand::Set, refused)
                   : channel::CopyRefused(doc.Image(), channel::CopyCommand::Set, refused)));
    m_askingForSelection = true;
    QTimer::singleShot(0, this, [this, text, othersTake, apply] {
        m_askingForSelection = false;
        if (!othersTake) {
            ShowError(this, text, Text("IDS_ERROR"));
        } else if (AskOkCancel(this, text, Text("IDS_PROMPT"))) {
            apply();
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
    if (cells.empty()) {
        return;
    }
    CTavrikDoc& doc = m_model->Document();
    const StepName name = cells.size() == 1
                              ? columns::EditStep(columns::kNumber, cells.begin()->first)
                              : StepName(steps::kClearMany, {std::to_string(cells.size())});
    CTavrikDoc::StepScope step(doc, name);
    bool frequency = false;
    for (const auto& [channel, columns] : cells) {
        bool changed = false;
        // In column order: an emptied receive frequency leaves nothing else to empty.
        for (int column : columns) {
            if (channel::ClearField(step.Image(), channel, FieldOf(column))) {
                changed = true;
                frequency = frequency || IsFrequencyColumn(column);
            }
        }
        if (changed) {
            m_model->FillChannelRow(channel);
        }
    }
    if (frequency) {
        m_model->RunFrequencyCommitHook();
    }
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

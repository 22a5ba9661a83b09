// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/fm_preset_dialog.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <string>
#include <vector>

#include "common/grid_geometry.h"
#include "common/input_guards.h"
#include "common/message_box.h"
#include "common/shell.h"
#include "common/translate.h"
#include "i18n/app_paths.h"
#include "i18n/profile.h"
#include "image/codecs.h"
#include "image/tavrik_doc.h"
#include "settings/settings_common.h"
#include "settings/settings_panels.h"

namespace tavrik::gui {
namespace {

constexpr int kDialogNumber = 155;
// The presets grid has the look of the channel grid's first two columns: their sizes at
// the usual font, and as much more as a larger font needs to show every text whole.
using grid::kHeaderHeight;
using grid::kNumberColumnWidth;
using grid::kRowHeight;
constexpr int kPresetColumnWidth = grid::kFrequencyColumnWidth;
// Room beside a cell's text: the item's margins and the in-place list's arrow and frame.
constexpr int kTextPadding = 12;

// Item v is the text of stored value v. The editors write the chosen index straight into the
// image, so sorting this list or leaving items out would store wrong values.
QStringList FmListTexts() {
    QStringList items;
    items.reserve(kFmListSize);
    for (int v = 0; v < kFmListSize; ++v) {
        items << QString::fromStdString(FmListText(v));
    }
    return items;
}

// Selects the first item that begins with text; a blank cell selects nothing.
void SelectByText(QComboBox* list, const QString& text) {
    // Blank text is tested first because every item begins with an empty string, so findText would
    // pick item 0. Text that matches no item gives -1 as well.
    list->setCurrentIndex(text.isEmpty() ? -1 : list->findText(text, Qt::MatchStartsWith));
}

// The in-place list of the preset cells. A choice goes into the dialog's words the moment
// it is made; Enter keeps it; Esc and a list left without any choice change nothing.
class PresetDelegate : public QStyledItemDelegate {
  public:
    PresetDelegate(CFmPresetDlg::Words& words, QObject* parent)
        : QStyledItemDelegate(parent), m_words(words) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex& index) const override {
        auto* list = new QComboBox(parent);
        SetCtrlId(list, 1048);
        list->setAccessibleName(Text("IDS_FM_PRESET", "Preset %1").arg(index.row() + 1));
        list->addItems(FmListTexts());
        list->setMaxVisibleItems(16);
        GuardListWheel(list);
        connect(list, &QComboBox::activated, this, [this, list](int) {
            auto* self = const_cast<PresetDelegate*>(this);
            emit self->commitData(list);
            emit self->closeEditor(list, QAbstractItemDelegate::NoHint);
        });
        return list;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* list = static_cast<QComboBox*>(editor);
        // Showing the cell's present value is not a choice, so the index change goes unreported.
        const QSignalBlocker block(list);
        SelectByText(list, index.data(Qt::DisplayRole).toString());
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        const int position = static_cast<QComboBox*>(editor)->currentIndex();
        if (position < 0) {
            // Nothing chosen in a blank cell: its word stays as it is.
            return;
        }
        m_words[static_cast<size_t>(index.row()) + 1] = position;
        model->setData(index, QString::fromStdString(FmListText(position)));
    }

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex&) const override {
        editor->setGeometry(option.rect);
    }

  private:
    CFmPresetDlg::Words& m_words;
};

// The number column is drawn like a header, in the colours of the palette it is painted
// with: a brush fixed when the grid was filled kept a light background under a dark style
// sheet's light text.
class NumberDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->backgroundBrush = option->palette.brush(QPalette::Button);
        for (QPalette::ColorGroup group :
             {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            option->palette.setBrush(group, QPalette::Text,
                                     option->palette.brush(group, QPalette::ButtonText));
        }
    }
};

// A grid that edits its focus cell on a click, on Enter or on F2, and keeps Enter away from
// the dialog's default button while a cell is being edited. Tab and Ctrl+Tab leave it for
// the dialog's other controls; the arrow keys move between the presets.
class PresetGrid : public QTableWidget {
  public:
    using QTableWidget::QTableWidget;

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) &&
            (event->modifiers() & Qt::ControlModifier)) {
            focusNextPrevChild(event->key() == Qt::Key_Tab &&
                               !(event->modifiers() & Qt::ShiftModifier));
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_F2 && state() != EditingState && currentIndex().isValid()) {
            edit(currentIndex());
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            if (state() != EditingState && currentIndex().isValid()) {
                edit(currentIndex());
            }
            event->accept();
            return;
        }
        QTableWidget::keyPressEvent(event);
    }
};

}  // namespace

CFmPresetDlg::CFmPresetDlg(Shell& shell, QWidget* parent) : QDialog(parent), m_shell(shell) {
    setWindowTitle(QString::fromUtf8("收音机频率"));

    auto* label = new QLabel(QString::fromUtf8("收音机频率"), this);
    SetCtrlId(label, 1050);
    m_frequency = new QComboBox(this);
    SetCtrlId(m_frequency, 1051);
    m_frequency->setMaxVisibleItems(16);
    GuardListWheel(m_frequency);
    // Names the list for a screen reader and gives it the label's mnemonic.
    label->setBuddy(m_frequency);

    m_grid = new PresetGrid(kPresetCount, 2, this);
    SetCtrlId(m_grid, 1049);
    m_grid->setItemDelegateForColumn(0, new NumberDelegate(m_grid));
    m_grid->setItemDelegateForColumn(1, new PresetDelegate(m_words, m_grid));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setTabKeyNavigation(false);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->verticalHeader()->hide();
    for (QHeaderView* header : {m_grid->horizontalHeader(), m_grid->verticalHeader()}) {
        header->setSectionResizeMode(QHeaderView::Fixed);
        header->setMinimumSectionSize(0);
        header->setHighlightSections(false);
    }
    connect(m_grid, &QTableWidget::clicked, m_grid,
            [grid = m_grid](const QModelIndex& index) { grid->edit(index); });

    auto* ok = new QPushButton(QString::fromUtf8("确定"), this);
    SetCtrlId(ok, 1);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QString::fromUtf8("取消"), this);
    SetCtrlId(cancel, 2);
    connect(ok, &QPushButton::clicked, this, &CFmPresetDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* frequencyRow = new QHBoxLayout;
    frequencyRow->addWidget(label);
    frequencyRow->addWidget(m_frequency, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    auto* body = new QHBoxLayout;
    body->addWidget(m_grid);
    body->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(frequencyRow);
    layout->addLayout(body);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    TranslateDialog(this, kDialogNumber);
    FillGrid();
    // Kept when the user picks a frequency, not whenever the index changes.
    connect(m_frequency, &QComboBox::activated, this, [this](int position) {
        if (position >= 0) {
            m_words[0] = position;
        }
    });
}

void CFmPresetDlg::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange && m_grid != nullptr) {
        SizeGrid();
    }
    QDialog::changeEvent(event);
}

void CFmPresetDlg::accept() {
    CTavrikDoc& doc = m_shell.Document();
    const Words stored = ImageWords();
    std::vector<int> changed;  // 0: the frequency, k: preset k
    for (size_t i = 0; i < m_words.size(); ++i) {
        if (m_words[i] != stored[i]) {
            changed.push_back(static_cast<int>(i));
        }
    }
    if (!changed.empty()) {
        const StepName name = changed.size() > 1 ? StepName(steps::kFmPresets)
                              : changed[0] == 0
                                  ? StepName(steps::kFmFrequency)
                                  : StepName(steps::kFmPreset, {std::to_string(changed[0])});
        settings::EditStep(doc, name, [&](RadioImage& image) {
            for (int i : changed) {
                image.SetWordBE(i == 0 ? kFrequencyBase : kPresetBase, i == 0 ? 1 : i,
                                m_words[static_cast<size_t>(i)]);
            }
        });
    }
    QDialog::accept();
}

CFmPresetDlg::Words CFmPresetDlg::ImageWords() const {
    const RadioImage& image = m_shell.Document().Image();
    Words words{};
    words[0] = image.GetWordBE(kFrequencyBase, 1);
    for (int k = 1; k <= kPresetCount; ++k) {
        words[static_cast<size_t>(k)] = image.GetWordBE(kPresetBase, k);
    }
    return words;
}

void CFmPresetDlg::FillGrid() {
    // A missing header text repeats the one before it.
    QStringList headers;
    QString previous;
    for (int i = 0; i < 2; ++i) {
        std::string text;
        if (profile::ReadString("RadiogramText", "IDS_RadiogramText" + std::to_string(i), "", &text,
                                settings::kListCapacity, LanguagePath()) > 0) {
            previous = QString::fromStdString(text);
        }
        headers << previous;
    }
    m_words = ImageWords();
    m_grid->setUpdatesEnabled(false);
    m_grid->setHorizontalHeaderLabels(headers);
    for (int k = 1; k <= kPresetCount; ++k) {
        auto* number = new QTableWidgetItem(QString::number(k));
        number->setFlags(Qt::ItemIsEnabled);
        number->setTextAlignment(Qt::AlignCenter);
        m_grid->setItem(k - 1, 0, number);
        auto* preset = new QTableWidgetItem(
            QString::fromStdString(FmListText(m_words[static_cast<size_t>(k)])));
        preset->setFlags(Qt::ItemIsEnabled | Qt::ItemIsEditable);
        preset->setTextAlignment(Qt::AlignCenter);
        m_grid->setItem(k - 1, 1, preset);
    }
    m_grid->setUpdatesEnabled(true);
    settings::FillList(m_frequency, FmListTexts(), m_words[0]);
    m_grid->setAccessibleName(Text("IDS_FM_PRESETS", "FM presets"));
    SizeGrid();
}

void CFmPresetDlg::SizeGrid() {
    const QFontMetrics cells(m_grid->font());
    const QFontMetrics headers(m_grid->horizontalHeader()->font());
    auto widest = [](const QFontMetrics& metrics, const QStringList& texts) {
        int width = 0;
        for (const QString& text : texts) {
            width = std::max(width, metrics.horizontalAdvance(text));
        }
        return width;
    };
    const QString header0 = m_grid->horizontalHeaderItem(0) != nullptr
                                ? m_grid->horizontalHeaderItem(0)->text()
                                : QString();
    const QString header1 = m_grid->horizontalHeaderItem(1) != nullptr
                                ? m_grid->horizontalHeaderItem(1)->text()
                                : QString();
    const int numberWidth =
        std::max({kNumberColumnWidth, widest(cells, {QString::number(kPresetCount)}) + kTextPadding,
                  widest(headers, {header0}) + kTextPadding});
    const int presetWidth =
        std::max({kPresetColumnWidth, widest(cells, FmListTexts()) + kTextPadding,
                  widest(headers, {header1}) + kTextPadding});
    const int rowHeight = std::max(kRowHeight, cells.height() + kTextPadding / 2);
    const int headerHeight = std::max(kHeaderHeight, headers.height() + kTextPadding);
    m_grid->horizontalHeader()->setFixedHeight(headerHeight);
    m_grid->verticalHeader()->setDefaultSectionSize(rowHeight);
    m_grid->setColumnWidth(0, numberWidth);
    m_grid->setColumnWidth(1, presetWidth);
    const int frame = 2 * m_grid->frameWidth();
    m_grid->setFixedSize(numberWidth + presetWidth + frame,
                         headerHeight + kPresetCount * rowHeight + frame);
}

// The dialog is built anew for each run, so it starts from the image as it is now. The result of
// exec is not needed, as the picks are already stored.
void RunFmPresetsDialog(Shell& shell) {
    CFmPresetDlg dialog(shell, shell.Window());
    dialog.exec();
}

}  // namespace tavrik::gui

// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/find_bar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "common/announce.h"
#include "common/message_box.h"
#include "editor/channel_model.h"
#include "editor/channel_table.h"
#include "image/layout.h"

namespace tavrik::gui {
namespace {

// The column of the channel that matches the text, or 0.
int MatchingColumn(const ChannelCells& cells, const QString& text) {
    // A comma is a frequency's decimal mark, as in the frequency cells.
    const QString asFrequency = QString(text).replace(QLatin1Char(','), QLatin1Char('.'));
    for (int column : {ChannelModel::kRxFreq, ChannelModel::kTxFreq}) {
        const QString frequency = QString::fromStdString(cells.text[column]);
        if (!frequency.isEmpty() && frequency.startsWith(asFrequency)) {
            return column;
        }
    }
    const QString name = QString::fromStdString(cells.text[ChannelModel::kName]);
    if (name.contains(text, Qt::CaseInsensitive)) {
        return ChannelModel::kName;
    }
    return 0;
}

}  // namespace

FindResult FindChannel(const ChannelTable& table, const QString& typed, int fromChannel,
                       bool forward) {
    const QString text = typed.trimmed();
    const ChannelModel* model = table.Model();
    if (text.isEmpty() || model == nullptr) {
        return {};
    }
    int channel = fromChannel;
    bool wrapped = false;
    // Each step moves before it looks, so kChannelCount steps visit every channel once and the
    // starting one last. Forward from 5 the walk is 6 up to kChannelCount, then 1 to 5, with
    // wrapped set from channel 1 on.
    for (int step = 0; step < kChannelCount; ++step) {
        channel += forward ? 1 : -1;
        if (channel > kChannelCount || channel < 1) {
            channel = forward ? 1 : kChannelCount;
            wrapped = true;
        }
        // A hidden row uses up its step but cannot be a result, because GoToChannel refuses such
        // rows.
        if (table.isRowHidden(ChannelModel::RowOfChannel(channel))) {
            continue;
        }
        if (const int column = MatchingColumn(model->Cells(channel), text); column != 0) {
            return {channel, column, wrapped};
        }
    }
    return {};
}

FindBar::FindBar(ChannelTable& table, QWidget* parent)
    : QWidget(parent),
      m_table(table),
      m_label(new QLabel(this)),
      m_text(new QLineEdit(this)),
      m_previous(new QPushButton(this)),
      m_next(new QPushButton(this)),
      m_close(new QPushButton(this)),
      m_note(new QLabel(this)) {
    setObjectName(QStringLiteral("findBar"));
    m_text->setObjectName(QStringLiteral("findText"));
    m_note->setObjectName(QStringLiteral("findNote"));
    m_label->setBuddy(m_text);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->addWidget(m_label);
    row->addWidget(m_text, 1);
    row->addWidget(m_previous);
    row->addWidget(m_next);
    row->addWidget(m_note, 1);
    row->addWidget(m_close);
    connect(m_text, &QLineEdit::textEdited, this, [this] {
        m_note->clear();
        RestoreDescription(m_text);
    });
    connect(m_next, &QPushButton::clicked, this, [this] { FindNext(); });
    connect(m_previous, &QPushButton::clicked, this, [this] { FindPrevious(); });
    connect(m_close, &QPushButton::clicked, this, [this] {
        hide();
        m_table.setFocus(Qt::OtherFocusReason);
    });
    Translate();
}

void FindBar::Translate() {
    m_label->setText(Text("IDS_FIND_LABEL"));
    m_previous->setText(Text("IDS_FIND_PREVIOUS"));
    m_next->setText(Text("IDS_FIND_NEXT"));
    m_close->setText(Text("IDS_FIND_CLOSE"));
    m_text->setToolTip(Text("IDS_FIND_TIP"));
    m_note->clear();
    RestoreDescription(m_text);
}

void FindBar::showEvent(QShowEvent* event) {
    // The clear button's icon comes from the desktop's icon theme, whose lookup is a good
    // part of a start-up under X; the bar starts hidden, and most sessions never show it.
    if (!m_text->isClearButtonEnabled()) {
        m_text->setClearButtonEnabled(true);
    }
    QWidget::showEvent(event);
}

void FindBar::Activate() {
    const bool opened = !isVisible();
    show();
    m_text->setFocus(Qt::ShortcutFocusReason);
    m_text->selectAll();
    if (opened) {
        // The field's name says only "Find": the reader is told what the bar is for.
        Announce(m_text, Text("IDS_FIND_OPENED",
                              "Find a channel: type a name or the beginning of a frequency, "
                              "then Enter"));
    }
}

bool FindBar::FindNext() {
    return Find(true);
}

bool FindBar::FindPrevious() {
    return Find(false);
}

bool FindBar::Find(bool forward) {
    const QModelIndex current = m_table.currentIndex();
    const int from = current.isValid() ? ChannelModel::ChannelOfRow(current.row())
                                       : (forward ? 0 : kChannelCount + 1);
    const FindResult found = FindChannel(m_table, m_text->text(), from, forward);
    if (found.channel == 0) {
        m_note->setText(m_text->text().trimmed().isEmpty() ? QString() : Text("IDS_FIND_NONE"));
        Announce(m_text, m_note->text());
        return false;
    }
    m_table.CommitPendingEdit();
    m_table.GoToChannel(found.channel, found.column);
    m_note->setText(found.wrapped ? Text(forward ? "IDS_FIND_WRAPPED_TOP" : "IDS_FIND_WRAPPED_END")
                                  : QString());
    // The keyboard stays in the field, so the reader does not follow the grid's cursor:
    // it hears where the search landed, and the wrap note with it.
    QString said = Text("IDS_FIND_FOUND", "Channel %1").arg(found.channel);
    if (const QModelIndex cell = m_table.currentIndex(); cell.isValid()) {
        said += QStringLiteral(", ") + cell.data(Qt::DisplayRole).toString();
    }
    if (!m_note->text().isEmpty()) {
        said += QStringLiteral(". ") + m_note->text();
    }
    Announce(m_text, said);
    return true;
}

void FindBar::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        hide();
        m_table.setFocus(Qt::OtherFocusReason);
        event->accept();
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter and F3 find the next match, with Shift the previous one (the field leaves
    // Enter to the bar).
    if (enter || event->key() == Qt::Key_F3) {
        // The result can be ignored, since Find has already put the outcome in the note.
        Find(!(event->modifiers() & Qt::ShiftModifier));
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace tavrik::gui

// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/tavrik_view.h"

#include <QBoxLayout>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>

#include "common/message_box.h"
#include "common/shell.h"
#include "common/translate.h"
#include "editor/channel_model.h"
#include "editor/channel_table.h"
#include "i18n/app_paths.h"
#include "i18n/profile.h"
#include "image/tavrik_doc.h"
#include "settings/settings_panels.h"

namespace tavrik::gui {
namespace {

// The two VFO panels scroll when the window is too short for them, so that a small screen
// still shows the status bar. The column is always as wide as the panels plus a scroll bar:
// the bar, when it comes, never covers them.
class VfoColumn : public QScrollArea {
  public:
    explicit VfoColumn(QWidget* parent) : QScrollArea(parent) {
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        setFocusPolicy(Qt::NoFocus);  // the panels inside take the focus, not the column
    }
    QSize sizeHint() const override {
        const QSize panels = widget() ? widget()->sizeHint() : QSize();
        return {panels.width() + verticalScrollBar()->sizeHint().width(), panels.height()};
    }
    QSize minimumSizeHint() const override { return {sizeHint().width(), kMinimumHeight}; }

  protected:
    bool event(QEvent* event) override {
        // Translated labels change the panels' width; the column follows it.
        if (event->type() == QEvent::LayoutRequest) {
            updateGeometry();
        }
        return QScrollArea::event(event);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget() && event->type() == QEvent::LayoutRequest) {
            updateGeometry();
        }
        return QScrollArea::eventFilter(watched, event);
    }

  private:
    static constexpr int kMinimumHeight = 120;
};

}  // namespace

TavrikView::TavrikView(Shell& shell, QWidget* parent)
    : QWidget(parent),
      m_shell(shell),
      m_options(new OptionPanel(shell, this)),
      m_vfoA(new VfoPanel(shell, kVfoA, this)),
      m_vfoB(new VfoPanel(shell, kVfoB, this)),
      m_model(new ChannelModel(shell.Document(), this)),
      m_table(new ChannelTable(m_model, this)) {
    SetCtrlId(m_table, kGridId);
    m_model->SetFrequencyCommitHook([this] { m_options->FillPriorityList(); });

    // The column takes its panels before they are laid out: taking them measures what they
    // hold, and measured now, with the built-in texts still in them, the window would load
    // the fallback fonts of a language it may not show. They are measured once they hold
    // the language's texts. Taken in from a window of their own, they come last in the
    // keyboard's order, after the channel grid.
    auto* vfoPanels = new QWidget;
    m_vfoA->setParent(vfoPanels);
    m_vfoB->setParent(vfoPanels);
    auto* vfoColumn = new VfoColumn(this);
    vfoColumn->setObjectName(QStringLiteral("vfoColumn"));
    vfoColumn->setWidget(vfoPanels);
    auto* left = new QVBoxLayout(vfoPanels);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(6);
    left->addWidget(m_vfoA);
    left->addWidget(m_vfoB);
    left->addStretch(1);

    auto* lower = new QHBoxLayout;
    lower->setSpacing(8);
    lower->addWidget(vfoColumn);
    lower->addWidget(m_table);
    lower->addStretch(1);

    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(8, 6, 8, 8);
    form->setSpacing(6);
    form->addWidget(m_options);
    form->addLayout(lower, 1);

    m_refreshListener = shell.Document().AddRefreshListener([this] {
        if (m_holds > 0) {
            m_fillPending = true;
        } else {
            OnUpdate();
        }
    });
    // The keyboard starts on the channels: left to the tab order it would start on the
    // frequency-range list, where one arrow key asks to clear the whole document.
    m_table->setFocus(Qt::OtherFocusReason);
}

TavrikView::~TavrikView() {
    m_shell.Document().RemoveListener(m_refreshListener);
}

void TavrikView::OnUpdate() {
    // Hundreds of texts and list items come from the language and settings files; each file
    // is read once for the whole update, and a change to it shows at the next update.
    const profile::ReadSnapshot snapshot;
    // The rows are rebuilt from the new contents; an edit still open belongs to the old.
    m_table->CancelPendingEdit();
    if (QWidget* window = m_shell.Window()) {
        window->setWindowTitle(Text("IDS_WINDOWNAME"));
    }
    // The form's texts change only with the language: translating all of them again at
    // every refresh cost a tenth of it.
    const std::string language = LanguageStamp();
    if (language != m_translated) {
        TranslateDialog(this, kFormNumber);
        m_options->Translate();
        m_vfoA->Translate();
        m_vfoB->Translate();
        m_translated = language;
    }
    m_options->Fill();
    m_vfoA->Fill();
    m_vfoB->Fill();
    m_model->Refill();
}

TavrikView::FillHold::FillHold(TavrikView& view) : m_view(view) {
    ++m_view.m_holds;
}

TavrikView::FillHold::~FillHold() {
    if (--m_view.m_holds == 0 && m_view.m_fillPending) {
        m_view.m_fillPending = false;
        m_view.OnUpdate();
    }
}

void TavrikView::CommitPendingEdit() {
    m_table->CommitPendingEdit();
}

}  // namespace tavrik::gui

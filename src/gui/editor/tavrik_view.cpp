#include "editor/tavrik_view.h"

#include <QBoxLayout>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <utility>

#include "common/message_box.h"
#include "common/shell.h"
#include "common/translate.h"
#include "editor/channel_model.h"
#include "editor/channel_table.h"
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

    m_vfoColumn = new VfoColumn(this);
    m_vfoColumn->setObjectName(QStringLiteral("vfoColumn"));
    // The panels wait in the column's viewport for their first texts (see OnUpdate).
    auto* vfoPanels = new QWidget(m_vfoColumn->viewport());
    vfoPanels->hide();
    auto* left = new QVBoxLayout(vfoPanels);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(6);
    left->addWidget(m_vfoA);
    left->addWidget(m_vfoB);
    left->addStretch(1);
    m_pendingVfoPanels = vfoPanels;

    auto* lower = new QHBoxLayout;
    lower->setSpacing(8);
    lower->addWidget(m_vfoColumn);
    lower->addWidget(m_table);
    lower->addStretch(1);

    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(8, 6, 8, 8);
    form->setSpacing(6);
    form->addWidget(m_options);
    form->addLayout(lower, 1);

    m_refreshListener = shell.Document().AddRefreshListener([this] { OnUpdate(); });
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
    TranslateDialog(this, kFormNumber);
    // Taking the panels measures every label in them. Measured while they still held the
    // built-in texts, the window would load the fallback fonts of a language it may not
    // show; taken after the first translation, they are measured once, in the language the
    // user sees.
    TakeVfoPanels();
    m_options->Fill();
    m_vfoA->Fill();
    m_vfoB->Fill();
    m_model->Refill();
}

void TavrikView::TakeVfoPanels() {
    if (m_pendingVfoPanels != nullptr) {
        m_vfoColumn->setWidget(std::exchange(m_pendingVfoPanels, nullptr));
    }
}

void TavrikView::showEvent(QShowEvent* event) {
    // A form shown before its first update still shows its panels.
    TakeVfoPanels();
    QWidget::showEvent(event);
}

void TavrikView::CommitPendingEdit() {
    m_table->CommitPendingEdit();
}

}  // namespace tavrik::gui

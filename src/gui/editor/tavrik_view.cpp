#include "editor/tavrik_view.h"

#include <QBoxLayout>

#include "app/shell.h"
#include "common/message_box.h"
#include "common/translate.h"
#include "editor/channel_model.h"
#include "editor/channel_table.h"
#include "i18n/profile.h"
#include "image/tavrik_doc.h"
#include "settings/settings_panels.h"

namespace tavrik::gui {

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

    auto* left = new QVBoxLayout;
    left->setSpacing(6);
    left->addWidget(m_vfoA);
    left->addWidget(m_vfoB);
    left->addStretch(1);

    auto* lower = new QHBoxLayout;
    lower->setSpacing(8);
    lower->addLayout(left);
    lower->addWidget(m_table);
    lower->addStretch(1);

    auto* form = new QVBoxLayout(this);
    form->setContentsMargins(8, 6, 8, 8);
    form->setSpacing(6);
    form->addWidget(m_options);
    form->addLayout(lower, 1);

    m_refreshListener = shell.Document().AddRefreshListener([this] { OnUpdate(); });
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
    m_options->Fill();
    m_vfoA->Fill();
    m_vfoB->Fill();
    m_model->Refill();
}

void TavrikView::CommitPendingEdit() {
    m_table->CommitPendingEdit();
}

}  // namespace tavrik::gui

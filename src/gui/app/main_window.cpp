// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHelpEvent>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QToolTip>
#include <QVBoxLayout>
#include <utility>

#include "app/application.h"
#include "app/edit_commands.h"
#include "app/main_window_parts.h"
#include "common/language_choice.h"
#include "common/message_box.h"
#include "common/translate.h"
#include "dialogs/dialogs.h"
#include "dialogs/transfer_records.h"
#include "editor/channel_model.h"
#include "editor/channel_table.h"
#include "editor/find_bar.h"
#include "editor/row_drag.h"
#include "editor/tavrik_view.h"
#include "exchange/file_care.h"
#include "i18n/app_paths.h"
#include "i18n/language.h"
#include "i18n/profile.h"
#include "i18n/user_settings.h"

namespace tavrik::gui {
namespace {

constexpr int kDefaultWidth = 900;
constexpr int kDefaultHeight = 800;

}  // namespace

using window::CommandOf;
using window::kCommandProperty;
using window::LookupQ;

MainWindow::MainWindow(AppContext& app, QWidget* parent)
    : QMainWindow(parent), m_doc(app.Document()), m_port(app.Port()) {
    CarryOverRecentFiles();
    BuildMenus();
    BuildToolBar();
    BuildStatusBar();
    // The find bar sits under the form, hidden until Find asks for it. The form is made
    // inside its final parent: moving it there afterwards would take the keyboard focus
    // from the grid.
    auto* central = new QWidget(this);
    m_view = std::make_unique<TavrikView>(*this, central);
    m_findBar = new FindBar(*m_view->Table());
    m_findBar->hide();
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_view.get(), 1);
    column->addWidget(m_findBar);
    setCentralWidget(central);
    m_view->Table()->SetContextActions(
        {Action(kCmdEditCut), Action(kCmdEditCopy), Action(kCmdEditPaste), nullptr,
         Action(kCmdEditInsert), Action(kCmdEditDelete), Action(kCmdEditMoveUp),
         Action(kCmdEditMoveDown), nullptr, Action(kCmdEditFill), Action(kCmdEditFillDown),
         Action(kCmdEditSortFreq), Action(kCmdEditSortName)});
    BindRowCommandKeys(*m_view->Table(),
                       {Action(kCmdEditCut), Action(kCmdEditCopy), Action(kCmdEditPaste),
                        Action(kCmdEditDelete), Action(kCmdEditInsert), Action(kCmdEditMoveUp),
                        Action(kCmdEditMoveDown), Action(kCmdEditFillDown)});
    // Rows dragged by their channel number move as one undo step, like Move up and down.
    new RowDrag(*m_view->Table(),
                [this](int before) { RowCommands(*this, *m_view->Table()).MoveBefore(before); });
    // The Edit menu's "Set for selected channels" is there when the grid's would be.
    const auto updateSetForSelection = [this] {
        ChannelTable* table = m_view->Table();
        Action(kCmdEditSetSelected)->setEnabled(table->CanSetForSelection(table->currentIndex()));
    };
    connect(m_view->Table()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            updateSetForSelection);
    connect(m_view->Table()->selectionModel(), &QItemSelectionModel::currentChanged, this,
            updateSetForSelection);
    updateSetForSelection();
    setAcceptDrops(true);
    resize(kDefaultWidth, kDefaultHeight);

    m_stateListener = m_doc.AddStateListener([this] {
        UpdateUndoItems();
        UpdateChannelCount();
    });
    m_refreshListener = m_doc.AddRefreshListener([this] { UpdateChannelCount(); });
    TranslateMenu();
    // The first document is made without the clear question.
    m_doc.NewDocument();
    m_view->Table()->Translate();
    ShowPort(ConfiguredPortNumber(SettingsPath()));
    setWindowTitle(LookupQ("IDS_WINDOWNAME"));
    m_pruner = std::make_unique<BackupPruner>(this);
    m_afterFirstPaint = std::make_unique<AfterFirstPaint>([this] {
        m_firstFrameShown = true;
        // First, so that its folder is among those below.
        if (!m_rememberAfterFirstPaint.isEmpty()) {
            AddRecentFile(std::exchange(m_rememberAfterFirstPaint, QString()));
        }
        // The folders are worked out here, on the window's thread; the pruner's thread only
        // lists them.
        std::vector<std::string> recentFolders;
        for (const QString& recent : RecentFiles()) {
            recentFolders.push_back(
                QFile::encodeName(QFileInfo(recent).absolutePath()).toStdString());
        }
        m_pruner->Start(SaveLeftoverFolders(recentFolders));
        RemoveStaleSettingsTemporaries(RecentFilesStore());
    });
    installEventFilter(m_afterFirstPaint.get());
}

MainWindow::~MainWindow() {
    // The pruning thread may still be telling the window of a failure.
    m_pruner.reset();
    // The document lives on in AppContext and would otherwise call into a destroyed window.
    m_doc.RemoveListener(m_stateListener);
    m_doc.RemoveListener(m_refreshListener);
    // The view removes its own listener from the document; it goes before the rest of the
    // window, whose menus and Shell it uses.
    m_view.reset();
    // The port also belongs to AppContext. closeEvent closes it when the user closes the window;
    // this covers a window destroyed in another way.
    m_port.Close();
}

// ---- Status bar and texts

void MainWindow::BuildStatusBar() {
    m_portPane = new QLabel(this);
    m_portPane->setObjectName(QStringLiteral("portPane"));
    // Reserves room for three wide characters after COM, so the pane does not change its width
    // between port 3 and port 12.
    m_portPane->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("COMXXX")) + 8);
    statusBar()->addWidget(m_portPane);
    m_countPane = new QLabel(this);
    m_countPane->setObjectName(QStringLiteral("countPane"));
    // A permanent widget sits at the right end and is not covered by temporary status messages.
    statusBar()->addPermanentWidget(m_countPane);
    statusBar()->setSizeGripEnabled(true);
}

QAction* MainWindow::Action(int command) const {
    // The menu table's items live as long as the window and are kept by their numbers: the
    // start-up and every translation ask for each of them, and a search through the
    // window's children reading a named property of each was a few per cent of a start.
    for (const auto& [number, action] : m_commandActions) {
        if (number == command) {
            return action;
        }
    }
    for (QAction* action : m_recentActions) {
        if (CommandOf(action) == command) {
            return action;
        }
    }
    return nullptr;
}

void MainWindow::ShowPort(int portNumber) {
    m_portPane->setText(QStringLiteral("COM%1").arg(portNumber));
    // The pane shows the short name COMn; the tool tip tells which device that number stands for
    // under the current settings.
    m_portPane->setToolTip(QString::fromStdString(PortDevice(portNumber, SettingsPath())));
    // Painted at once and not at the next turn of the event loop, so the new number shows even if
    // the caller goes on with long work.
    m_portPane->repaint();
}

void MainWindow::UpdateUndoItems() {
    QAction* undo = Action(kCmdEditUndo);
    QAction* redo = Action(kCmdEditRedo);
    if (undo == nullptr || redo == nullptr) {
        return;
    }
    SetItemText(undo, StepMenuText("Menu_Edit_Undo", "IDS_UNDO_FMT", m_doc.UndoStep()));
    undo->setEnabled(m_doc.CanUndo());
    SetItemText(redo, StepMenuText("Menu_Edit_Redo", "IDS_REDO_FMT", m_doc.RedoStep()));
    redo->setEnabled(m_doc.CanRedo());
}

void MainWindow::UpdateChannelCount() {
    // The pane is built after the menus; until then there is nowhere to show the count.
    if (m_countPane == nullptr) {
        return;
    }
    int programmed = 0;
    // Channels are numbered from 1. One counts as programmed as soon as it has a receive
    // frequency, whatever its other fields hold.
    for (int n = 1; n <= kChannelCount; ++n) {
        programmed += m_doc.Image().IsRxEmpty(n) ? 0 : 1;
    }
    m_countPane->setText(LookupQ("IDS_PROGRAMMED_COUNT").arg(programmed).arg(kChannelCount));
}

void MainWindow::GoToChannel() {
    ChannelTable* table = m_view->Table();
    const QModelIndex current = table->currentIndex();
    QInputDialog dialog(this);
    dialog.setObjectName(QStringLiteral("tavrikGoTo"));
    dialog.setWindowTitle(LookupQ("IDS_GOTO_TITLE"));
    dialog.setLabelText(LookupQ("IDS_GOTO_LABEL").arg(kChannelCount));
    dialog.setInputMode(QInputDialog::IntInput);
    // Three digits may be typed, so that 150 is refused as 150 and not kept as 15.
    dialog.setIntRange(0, 999);
    dialog.setIntValue(current.isValid() ? ChannelModel::ChannelOfRow(current.row()) : 1);
    dialog.setOkButtonText(Text("IDS_OK", "OK"));
    dialog.setCancelButtonText(LookupQ("IDS_CANCEL"));
    int channel = 0;
    for (;;) {
        if (dialog.exec() != QDialog::Accepted) {
            return;
        }
        channel = dialog.intValue();
        if (channel >= 1 && channel <= kChannelCount) {
            break;
        }
        ShowWarning(this,
                    Text("IDS_GOTO_RANGE",
                         "There is no channel %1: the channels are numbered "
                         "1 to %2.")
                        .arg(channel)
                        .arg(kChannelCount),
                    "tavrikGoToRange");
    }
    if (!table->GoToChannel(channel)) {
        // Hidden as an empty channel: asked for by number, it is shown with the others.
        if (QAction* hide = Action(kCmdViewHideEmpty)) {
            hide->setChecked(false);
        }
        table->SetHideEmpty(false);
        table->GoToChannel(channel);
    }
    table->setFocus(Qt::OtherFocusReason);
}

void MainWindow::ApplyLanguage() {
    // A file that cannot give the texts is replaced by the English ones before anything is
    // translated; the fallback is then current, so the warning comes once, not at every
    // later refresh of the texts.
    const QString warning = UseLanguageFile(LanguagePath());
    {
        const TextChangeBatch batch(this);
        TranslateMenu();
        m_findBar->Translate();
        m_doc.RefreshViews();
        m_view->Table()->Translate();
    }
    if (!warning.isEmpty()) {
        ShowWarning(this, warning, "tavrikLanguageWarning");
    }
}

// Handles the tool tips of the tool buttons, which are looked up by command number; every other
// event goes on to the base class.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // An object without a command gives number 0 here.
        const QString tip = ToolTipText(CommandOf(watched));
        if (widget != nullptr && !tip.isEmpty()) {
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip, widget);
        } else {
            QToolTip::hideText();
        }
        // Stops the event, as Qt would otherwise show the button's default tip, made from the menu
        // text.
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- Window events

void MainWindow::closeEvent(QCloseEvent* event) {
    // Comes before the question, so that a value still open in a cell counts as a change.
    m_view->CommitPendingEdit();
    if (!SaveModified()) {
        // Keeps the window open after a cancel or a failed save.
        event->ignore();
        return;
    }
    // Closed once it is certain that the window goes; after a cancelled close the port stays as it
    // was.
    m_port.Close();
    event->accept();
}

}  // namespace tavrik::gui

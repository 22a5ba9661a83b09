#include "app/main_window.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include "app/drawn_icons.h"
#include "app/edit_commands.h"
#include "app/main_window_parts.h"
#include "dialogs/backup_dialog.h"
#include "dialogs/compare_dialog.h"
#include "dialogs/dialogs.h"
#include "dialogs/fleet_dialog.h"
#include "dialogs/stock_dialog.h"
#include "dialogs/transfer_dialog.h"
#include "dialogs/transfer_records.h"
#include "editor/channel_table.h"
#include "editor/find_bar.h"
#include "editor/tavrik_view.h"
#include "settings/settings_panels.h"

namespace tavrik::gui {

using window::CommandOf;
using window::kCommandProperty;
using window::LocalPath;
using window::LookupQ;

QMenu* MainWindow::AddMenu(const char* key, const QString& builtInText) {
    QMenu* menu = menuBar()->addMenu(builtInText);
    m_menuKeys.emplace_back(menu, key);
    return menu;
}

QAction* MainWindow::AddCommand(QMenu* menu, int command, const QString& builtInText,
                                const QKeySequence& key) {
    auto* action = new QAction(builtInText, this);
    action->setProperty(kCommandProperty, command);
    action->setData(command);
    if (!key.isEmpty()) {
        action->setShortcut(key);
    }
    connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
    menu->addAction(action);
    return action;
}

void MainWindow::BuildMenus() {
    // Command numbers and their Menu_* keys, in the order TranslateMenu applies them. The
    // built-in texts show only where a language file is missing altogether.
    m_commandKeys = {
        {kCmdFileNew, "Menu_File_New"},
        {kCmdFileOpen, "Menu_File_Open"},
        {kCmdFileSave, "Menu_File_Save"},
        {kCmdFileSaveAs, "Menu_File_Save_As"},
        {kCmdFileImport, "Menu_File_Import"},
        {kCmdFileExport, "Menu_File_Export"},
        {kCmdFilePrint, "Menu_File_Print"},
        {kCmdFilePrintPreview, "Menu_File_Print_Preview"},
        {kCmdFilePrintSetup, "Menu_File_Print_Setup"},
        {kCmdAppExit, "Menu_App_Exit"},
        {kCmdEditCut, "Menu_Edit_Cut"},
        {kCmdEditCopy, "Menu_Edit_Copy"},
        {kCmdEditPaste, "Menu_Edit_Paste"},
        {kCmdEditDelete, "Menu_Edit_Delete"},
        {kCmdEditInsert, "Menu_Edit_Insert"},
        {kCmdEditMoveUp, "Menu_Edit_MoveUp"},
        {kCmdEditMoveDown, "Menu_Edit_MoveDown"},
        {kCmdReadData, "Menu_Program_ReadData"},
        {kCmdWriteData, "Menu_Program_WriteData"},
        {kCmdRadiogram, "Menu_Program_Radiogram"},
        {kCmdPort, "Menu_Setting_Port"},
        {kCmdLanguage, "Menu_Setting_Language"},
        {kCmdHelp, "Menu_Help_Help"},
        {kCmdAppAbout, "Menu_App_About"},
        {kCmdFileOpenBackup, "Menu_File_Open_Backup"},
        {kCmdFileCompareFile, "Menu_File_Compare_File"},
        {kCmdFileCompareRadio, "Menu_File_Compare_Radio"},
        {kCmdHelpSaveTrace, "Menu_Help_Save_Trace"},
        {kCmdViewFind, "Menu_View_Find"},
        {kCmdViewFindNext, "Menu_View_Find_Next"},
        {kCmdViewFindPrevious, "Menu_View_Find_Previous"},
        {kCmdViewGoto, "Menu_View_Goto"},
        {kCmdViewHideEmpty, "Menu_View_Hide_Empty"},
        {kCmdVerifyAfterWrite, "Menu_Program_Verify"},
        {kCmdBackupFirst, "Menu_Program_BackupFirst"},
        {kCmdWriteSeveral, "Menu_Program_WriteSeveral"},
        {kCmdEditFill, "Menu_Edit_Fill"},
        {kCmdEditFillDown, "Menu_Edit_Fill_Down"},
        {kCmdEditSortFreq, "Menu_Edit_Sort_Freq"},
        {kCmdEditSortName, "Menu_Edit_Sort_Name"},
        {kCmdFileImportStock, "Menu_File_Import_Stock"},
    };

    m_fileMenu = AddMenu("Menu_File", QStringLiteral("文件(&F)"));
    AddCommand(m_fileMenu, kCmdFileNew, QStringLiteral("新建(&N)\tCtrl+N"), QKeySequence::New);
    AddCommand(m_fileMenu, kCmdFileOpen, QStringLiteral("打开(&O)...\tCtrl+O"),
               QKeySequence(Qt::CTRL | Qt::Key_O));
    AddCommand(m_fileMenu, kCmdFileSave, QStringLiteral("保存(&S)\tCtrl+S"),
               QKeySequence(Qt::CTRL | Qt::Key_S));
    AddCommand(m_fileMenu, kCmdFileSaveAs, QStringLiteral("另存为(&A)..."));
    AddCommand(m_fileMenu, kCmdFileImport, QStringLiteral("导入信道(&I)..."));
    AddCommand(m_fileMenu, kCmdFileImportStock, QStringLiteral("导入标准信道表(&T)..."));
    AddCommand(m_fileMenu, kCmdFileExport, QStringLiteral("导出信道(&E)..."));
    m_fileMenu->addSeparator();
    AddCommand(m_fileMenu, kCmdFileOpenBackup, QStringLiteral("打开备份(&B)..."));
    AddCommand(m_fileMenu, kCmdFileCompareFile, QStringLiteral("与文件比较(&M)..."));
    AddCommand(m_fileMenu, kCmdFileCompareRadio, QStringLiteral("与对讲机比较(&D)..."));
    m_fileMenu->addSeparator();
    AddCommand(m_fileMenu, kCmdFilePrint, QStringLiteral("打印(&P)...\tCtrl+P"),
               QKeySequence(Qt::CTRL | Qt::Key_P));
    AddCommand(m_fileMenu, kCmdFilePrintPreview, QStringLiteral("打印预览(&V)"));
    AddCommand(m_fileMenu, kCmdFilePrintSetup, QStringLiteral("打印设置(&R)..."));
    m_fileMenu->addSeparator();
    m_recentAnchor = m_fileMenu->addSeparator();
    AddCommand(m_fileMenu, kCmdAppExit, QStringLiteral("退出(&X)"));
    UpdateRecentMenu();

    // Undo and Redo get their texts from the step they would take back or do again. Ctrl+C
    // stays the port dialog's, so copy has only Ctrl+Insert.
    auto keys = [](std::initializer_list<const char*> texts) {
        QList<QKeySequence> list;
        for (const char* text : texts) {
            list << QKeySequence(QString::fromLatin1(text));
        }
        return list;
    };
    QMenu* edit = AddMenu("Menu_Edit", QStringLiteral("编辑(&E)"));
    const struct {
        int command;
        const char* builtInText;
        QList<QKeySequence> keys;
    } editItems[] = {
        {kCmdEditUndo, "撤销(&U)\tCtrl+Z", keys({"Ctrl+Z", "Alt+Backspace"})},
        {kCmdEditRedo, "重做(&R)\tCtrl+Y", keys({"Ctrl+Y", "Ctrl+Shift+Z"})},
        {0, nullptr, {}},
        {kCmdEditCut, "剪切(&T)\tCtrl+X", keys({"Ctrl+X", "Shift+Del"})},
        {kCmdEditCopy, "复制(&C)\tCtrl+Ins", keys({"Ctrl+Ins"})},
        {kCmdEditPaste, "粘贴(&P)\tCtrl+V", keys({"Ctrl+V", "Shift+Ins"})},
        {0, nullptr, {}},
        // Plain Delete empties the selected cells (the grid's own key); Ctrl+Del empties
        // whole channels.
        {kCmdEditDelete, "删除信道(&D)\tCtrl+Del", keys({"Ctrl+Del"})},
        {kCmdEditInsert, "插入空信道(&I)", {}},
        {kCmdEditMoveUp, "上移(&M)", {}},
        {kCmdEditMoveDown, "下移(&W)", {}},
        {0, nullptr, {}},
        {kCmdEditFill, "填充频率(&F)...", {}},
        {kCmdEditFillDown, "向下填充(&N)\tCtrl+D", keys({"Ctrl+D"})},
        {kCmdEditSortFreq, "按频率排序(&S)", {}},
        {kCmdEditSortName, "按名称排序(&A)", {}},
    };
    for (const auto& item : editItems) {
        if (item.command == 0) {
            edit->addSeparator();
            continue;
        }
        AddCommand(edit, item.command, QString::fromUtf8(item.builtInText))
            ->setShortcuts(item.keys);
    }

    QMenu* view = AddMenu("Menu_View", QStringLiteral("查看(&V)"));
    AddCommand(view, kCmdViewFind, QStringLiteral("查找(&F)...\tCtrl+F"),
               QKeySequence(Qt::CTRL | Qt::Key_F));
    AddCommand(view, kCmdViewFindNext, QStringLiteral("查找下一个(&N)\tF3"),
               QKeySequence(Qt::Key_F3));
    AddCommand(view, kCmdViewFindPrevious, QStringLiteral("查找上一个(&V)\tShift+F3"),
               QKeySequence(Qt::SHIFT | Qt::Key_F3));
    AddCommand(view, kCmdViewGoto, QStringLiteral("转到信道(&G)...\tCtrl+G"),
               QKeySequence(Qt::CTRL | Qt::Key_G));
    view->addSeparator();
    AddCommand(view, kCmdViewHideEmpty, QStringLiteral("隐藏空信道(&H)"))->setCheckable(true);

    QMenu* program = AddMenu("Menu_Program", QStringLiteral("编程(&P)"));
    AddCommand(program, kCmdReadData, QStringLiteral("从对讲机读取数据(&R)"),
               QKeySequence(Qt::CTRL | Qt::Key_R));
    AddCommand(program, kCmdWriteData, QStringLiteral("向对讲机写入数据(&W)"),
               QKeySequence(Qt::CTRL | Qt::Key_W));
    AddCommand(program, kCmdWriteSeveral, QStringLiteral("写入多台对讲机(&S)..."));
    QAction* verify = AddCommand(program, kCmdVerifyAfterWrite, QStringLiteral("写入后校验(&V)"));
    verify->setCheckable(true);
    verify->setChecked(VerifyAfterWriting());
    connect(verify, &QAction::toggled, this, [this](bool on) { SetVerifyAfterWriting(on, this); });
    QAction* backupFirst =
        AddCommand(program, kCmdBackupFirst, QStringLiteral("写入前先备份对讲机(&B)"));
    backupFirst->setCheckable(true);
    backupFirst->setChecked(BackupBeforeWriting());
    connect(backupFirst, &QAction::toggled, this,
            [this](bool on) { SetBackupBeforeWriting(on, this); });
    program->addSeparator();
    AddCommand(program, kCmdRadiogram, QStringLiteral("收音机频率"));

    QMenu* setting = AddMenu("Menu_Setting", QStringLiteral("设置(&S)"));
    AddCommand(setting, kCmdPort, QStringLiteral("通信端口(&C)"),
               QKeySequence(Qt::CTRL | Qt::Key_C));
    AddCommand(setting, kCmdLanguage, QStringLiteral("语言转换(&L)"),
               QKeySequence(Qt::CTRL | Qt::Key_L));

    QMenu* help = AddMenu("Menu_Help", QStringLiteral("帮助(&H)"));
    AddCommand(help, kCmdHelp, QStringLiteral("帮助(&H)\tF1"), QKeySequence(Qt::Key_F1));
    AddCommand(help, kCmdHelpSaveTrace, QStringLiteral("保存通信记录(&L)..."));
    AddCommand(help, kCmdAppAbout, QStringLiteral("关于(&A)..."));
}

void MainWindow::BuildToolBar() {
    m_toolBar = addToolBar(QStringLiteral("Standard"));
    m_toolBar->setObjectName(QStringLiteral("toolBar"));
    m_toolBar->setIconSize(QSize(16, 16));
    m_toolBar->setMovable(true);
    const std::pair<int, QIcon> buttons[] = {
        {kCmdFileNew, ThemeIcon("document-new", DrawnIcon(Drawn::NewFile))},
        {kCmdFileOpen, ThemeIcon("document-open", DrawnIcon(Drawn::OpenFile))},
        {kCmdFileSave, ThemeIcon("document-save", DrawnIcon(Drawn::SaveFile))},
        {0, {}},
        {kCmdReadData, DrawnIcon(Drawn::ReadRadio)},
        {kCmdWriteData, DrawnIcon(Drawn::WriteRadio)},
        {0, {}},
        {kCmdFilePrint, ThemeIcon("document-print", DrawnIcon(Drawn::Print))},
    };
    for (const auto& [command, icon] : buttons) {
        if (command == 0) {
            m_toolBar->addSeparator();
            continue;
        }
        QAction* action = Action(command);
        action->setIcon(icon);
        m_toolBar->addAction(action);
        QWidget* button = m_toolBar->widgetForAction(action);
        button->setProperty(kCommandProperty, command);
        button->installEventFilter(this);
    }
}

void MainWindow::RunCommand(int command) {
    if (command >= kCmdFileRecent && command < kCmdFileRecent + kRecentFileCount) {
        const QStringList files = RecentFiles();
        const int i = command - kCmdFileRecent;
        if (i < files.size()) {
            OpenDocumentFile(files[i]);
        }
        return;
    }
    // Whatever a cell editor holds belongs to the document before any command looks at it.
    m_view->CommitPendingEdit();
    switch (command) {
        case kCmdFileNew:
            FileNew();
            break;
        case kCmdFileOpen:
            FileOpen();
            break;
        case kCmdFileSave:
            FileSave();
            break;
        case kCmdFileSaveAs:
            FileSaveAs();
            break;
        case kCmdFileImport:
            FileImportChannels();
            break;
        case kCmdFileExport:
            FileExportChannels();
            break;
        case kCmdEditUndo:
            m_doc.Undo();
            break;
        case kCmdEditRedo:
            m_doc.Redo();
            break;
        case kCmdEditCut:
            RowCommands(*this, *m_view->Table()).Cut();
            break;
        case kCmdEditCopy:
            RowCommands(*this, *m_view->Table()).Copy();
            break;
        case kCmdEditPaste:
            RowCommands(*this, *m_view->Table()).Paste();
            break;
        case kCmdEditDelete:
            RowCommands(*this, *m_view->Table()).Delete();
            break;
        case kCmdEditInsert:
            RowCommands(*this, *m_view->Table()).InsertEmpty();
            break;
        case kCmdEditMoveUp:
            RowCommands(*this, *m_view->Table()).Move(true);
            break;
        case kCmdEditMoveDown:
            RowCommands(*this, *m_view->Table()).Move(false);
            break;
        case kCmdEditFill:
            RowCommands(*this, *m_view->Table()).FillFrequencies();
            break;
        case kCmdEditFillDown:
            RowCommands(*this, *m_view->Table()).FillDown();
            break;
        case kCmdEditSortFreq:
        case kCmdEditSortName:
            RowCommands(*this, *m_view->Table()).Sort(command == kCmdEditSortFreq);
            break;
        case kCmdFileImportStock:
            if (const std::vector<int> written = RunStockListDialog(*this); !written.empty()) {
                m_view->Table()->SelectChannels(written);
            }
            break;
        case kCmdViewFind:
            m_findBar->Activate();
            break;
        case kCmdViewFindNext:
        case kCmdViewFindPrevious:
            // Goes on with the last text, the bar shown for its note; without one it asks.
            if (m_findBar->Field()->text().trimmed().isEmpty()) {
                m_findBar->Activate();
            } else {
                m_findBar->show();
                command == kCmdViewFindNext ? m_findBar->FindNext() : m_findBar->FindPrevious();
            }
            break;
        case kCmdViewGoto:
            GoToChannel();
            break;
        case kCmdViewHideEmpty:
            if (QAction* hide = Action(kCmdViewHideEmpty)) {
                m_view->Table()->SetHideEmpty(hide->isChecked());
            }
            break;
        case kCmdFilePrint:
            PrintChannels(*this);
            break;
        case kCmdFilePrintPreview:
            PrintPreviewChannels(*this);
            break;
        case kCmdFilePrintSetup:
            PrintSetup(*this);
            break;
        case kCmdAppExit:
            close();
            break;
        case kCmdAppAbout:
            RunAboutDialog(*this);
            break;
        case kCmdFileOpenBackup:
            if (const QString path = RunBackupDialog(this); !path.isEmpty()) {
                OpenAsUntitled(path);
            }
            break;
        case kCmdFileCompareFile:
            if (const QString path = AskFileName(false); !path.isEmpty()) {
                RunCompareWithFile(*this, LocalPath(path));
            }
            break;
        case kCmdFileCompareRadio:
            RunCompareWithRadio(*this);
            break;
        case kCmdHelpSaveTrace:
            SaveTransferLog(*this);
            break;
        case kCmdReadData:
            RunTransferDialog(*this, true);
            break;
        case kCmdWriteData:
            RunTransferDialog(*this, false);
            break;
        case kCmdWriteSeveral:
            RunFleetDialog(*this);
            break;
        case kCmdPort:
            RunPortDialog(*this);
            break;
        case kCmdLanguage:
            RunLanguageDialog(*this);
            break;
        case kCmdHelp:
            OpenHelp(*this);
            break;
        case kCmdRadiogram:
            RunFmPresetsDialog(*this);
            break;
        default:
            break;
    }
}

}  // namespace tavrik::gui

// SPDX-License-Identifier: GPL-3.0-or-later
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

namespace {

// Applies an item text of a language file ("&Save\tCtrl+S"): the item shows and is named
// by what stands before the tab; the menu shows the shortcut from the item's keys, so that
// a screen reader does not read the key twice, or a tab.
QString ItemLabel(const QString& text) {
    // With "&Save\tCtrl+S" the tab is at index 5, so left(5) keeps "&Save". A text without a tab
    // gives -1 and is returned whole, as the built-in texts would be.
    const qsizetype tab = text.indexOf(QLatin1Char('\t'));
    return tab < 0 ? text : text.left(tab);
}

// Turns a list such as "Ctrl+Z;Alt+Backspace" into two key sequences, in the order written. The
// order matters: QAction treats the first as its primary shortcut, the one a menu shows and
// NameButton reads. A null pointer gives an empty list, so the item gets no keys.
QList<QKeySequence> KeysOf(const char* shortcuts) {
    QList<QKeySequence> keys;
    if (shortcuts != nullptr) {
        for (const QString& key : QString::fromLatin1(shortcuts).split(QLatin1Char(';'))) {
            keys << QKeySequence(key);
        }
    }
    return keys;
}

// Drops every "(&X)" of a text: the mnemonic a Chinese item carries after its words. X is
// one character, a surrogate pair counting as one; a line break does not count.
QString RemoveMnemonicMarks(const QString& text) {
    QString kept;
    kept.reserve(text.size());
    const qsizetype size = text.size();
    // The loop header has no step because the two paths advance differently: a recognised mark is
    // jumped over whole, any other character is copied and moves i by one.
    for (qsizetype i = 0; i < size;) {
        // The shortest mark is four characters long, so i + 3 must lie inside the text; this also
        // makes the look at text[i + 3] below valid.
        if (text[i] == QLatin1Char('(') && i + 3 < size && text[i + 1] == QLatin1Char('&')) {
            const QChar mark = text[i + 2];
            const bool pair = mark.isHighSurrogate() && text[i + 3].isLowSurrogate();
            // The closing bracket is expected at i + 3, or at i + 4 after a surrogate pair. The
            // check above covers only i + 3, hence the separate close < size test. In "文件(&F)", of
            // size 6, the mark starts at i = 2 and close is 5; i then becomes 6 and "文件" is left.
            const qsizetype close = i + (pair ? 4 : 3);
            if (mark != QLatin1Char('\n') && mark != QLatin1Char('\r') && close < size &&
                text[close] == QLatin1Char(')')) {
                i = close + 1;
                continue;
            }
        }
        // Also reached when a "(&" turns out not to be a mark, for example with no closing
        // bracket: only the "(" is copied here and the scan goes on with the next character, so
        // nothing of the text is lost.
        kept.append(text[i]);
        ++i;
    }
    return kept;
}

// A tool button is named by its item's text without the mnemonic mark, and carries the
// item's shortcut in its description.
void NameButton(QWidget* button, const QAction* action) {
    QString name = RemoveMnemonicMarks(action->text());
    // In Qt item texts "&&" stands for a real ampersand and a single "&" marks the mnemonic. The
    // doubled ones are parked as \x01 while the single ones are removed, then put back: "R&&D
    // &List" becomes "R&D List". Removing every "&" at once would lose the real one.
    name.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    name.remove(QLatin1Char('&'));
    name.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    // The dots that announce a dialog are not part of the spoken name: "打开(&O)..." has become
    // "打开..." by now and ends as "打开". Trimming comes after this, so a space that stood before the
    // dots goes too.
    if (name.endsWith(QLatin1String("..."))) {
        name.chop(3);
    }
    button->setAccessibleName(name.trimmed());
    // Only the first of the item's shortcuts is told. An item without one gives an empty string,
    // which also clears a description set earlier.
    button->setAccessibleDescription(action->shortcut().toString(QKeySequence::NativeText));
}

}  // namespace

void SetItemText(QAction* action, const QString& text) {
    action->setText(ItemLabel(text));
}

// The menus, their items and what each item does, in menu order. The built-in texts show
// only where a language file is missing altogether. Ctrl+C stays the port dialog's, so
// copy has only Ctrl+Insert; plain Delete empties the selected cells (the grid's own key),
// Ctrl+Del empties whole channels.
const std::vector<MainWindow::TopMenu>& MainWindow::MenuTable() {
    using W = MainWindow;
    // Built on the first call and kept until the program ends, so references into it stay valid.
    // The rows hold no window: each function receives the one it works on as w. An empty row {}
    // marks a separator.
    static const std::vector<TopMenu> table = {
        {"Menu_File",
         "文件(&F)",
         {
             {kCmdFileNew, "Menu_File_New", "新建(&N)", "Ctrl+N", [](W& w) { w.FileNew(); }},
             {kCmdFileOpen, "Menu_File_Open", "打开(&O)...", "Ctrl+O", [](W& w) { w.FileOpen(); }},
             {kCmdFileSave, "Menu_File_Save", "保存(&S)", "Ctrl+S", [](W& w) { w.FileSave(); }},
             {kCmdFileSaveAs, "Menu_File_Save_As", "另存为(&A)...", nullptr,
              [](W& w) { w.FileSaveAs(); }},
             {kCmdFileImport, "Menu_File_Import", "导入信道(&I)...", nullptr,
              [](W& w) { w.FileImportChannels(); }},
             {kCmdFileImportStock, "Menu_File_Import_Stock", "导入标准信道表(&T)...", nullptr,
              [](W& w) {
                  // Asked before the dialog opens, so that a refusal leaves both the document and
                  // the selection as they are.
                  if (w.RefusedWithoutModelTable()) {
                      return;
                  }
                  // The dialog returns the channels it wrote, and these become the selection. An
                  // empty result leaves the present selection alone.
                  if (const std::vector<int> written = RunStockListDialog(w); !written.empty()) {
                      w.m_view->Table()->SelectChannels(written);
                  }
              }},
             {kCmdFileExport, "Menu_File_Export", "导出信道(&E)...", nullptr,
              [](W& w) { w.FileExportChannels(); }},
             {},
             {kCmdFileOpenBackup, "Menu_File_Open_Backup", "打开备份(&B)...", nullptr,
              [](W& w) {
                  if (const QString path = RunBackupDialog(&w); !path.isEmpty()) {
                      w.OpenAsUntitled(path);
                  }
              }},
             {kCmdFileCompareFile, "Menu_File_Compare_File", "与文件比较(&M)...", nullptr,
              [](W& w) {
                  if (const QString path = w.AskFileName(false); !path.isEmpty()) {
                      RunCompareWithFile(w, LocalPath(path));
                  }
              }},
             {kCmdFileCompareRadio, "Menu_File_Compare_Radio", "与对讲机比较(&D)...", nullptr,
              [](W& w) { RunCompareWithRadio(w); }},
             {},
             {kCmdFilePrint, "Menu_File_Print", "打印(&P)...", "Ctrl+P",
              [](W& w) { PrintChannels(w); }},
             {kCmdFilePrintPreview, "Menu_File_Print_Preview", "打印预览(&V)", nullptr,
              [](W& w) { PrintPreviewChannels(w); }},
             {kCmdFilePrintSetup, "Menu_File_Print_Setup", "打印设置(&R)...", nullptr,
              [](W& w) { PrintSetup(w); }},
             {},
             {kRecentFilesPlace},
             {kCmdAppExit, "Menu_App_Exit", "退出(&X)", nullptr, [](W& w) { w.close(); }},
         }},
        {"Menu_Edit",
         "编辑(&E)",
         {
             // Undo and Redo get their texts from the step they would take back or do again.
             {kCmdEditUndo, "Menu_Edit_Undo", "撤销(&U)", "Ctrl+Z;Alt+Backspace",
              [](W& w) { w.m_doc.Undo(); }},
             {kCmdEditRedo, "Menu_Edit_Redo", "重做(&R)", "Ctrl+Y;Ctrl+Shift+Z",
              [](W& w) { w.m_doc.Redo(); }},
             {},
             {kCmdEditCut, "Menu_Edit_Cut", "剪切(&T)", "Ctrl+X;Shift+Del",
              [](W& w) { w.Rows().Cut(); }},
             {kCmdEditCopy, "Menu_Edit_Copy", "复制(&C)", "Ctrl+Ins",
              [](W& w) { w.Rows().Copy(); }},
             {kCmdEditPaste, "Menu_Edit_Paste", "粘贴(&P)", "Ctrl+V;Shift+Ins",
              [](W& w) { w.Rows().Paste(); }},
             {},
             {kCmdEditDelete, "Menu_Edit_Delete", "删除信道(&D)", "Ctrl+Del",
              [](W& w) { w.Rows().Delete(); }},
             {kCmdEditInsert, "Menu_Edit_Insert", "插入空信道(&I)", nullptr,
              [](W& w) { w.Rows().InsertEmpty(); }},
             {kCmdEditMoveUp, "Menu_Edit_MoveUp", "上移(&M)", nullptr,
              [](W& w) { w.Rows().Move(true); }},
             {kCmdEditMoveDown, "Menu_Edit_MoveDown", "下移(&W)", nullptr,
              [](W& w) { w.Rows().Move(false); }},
             {},
             {kCmdEditSetSelected, "Menu_Grid_Set_Selected", "设为所选信道(&L)", nullptr,
              [](W& w) {
                  ChannelTable* table = w.m_view->Table();
                  table->EditForSelection(table->currentIndex());
              }},
             {kCmdEditFill, "Menu_Edit_Fill", "填充频率(&F)...", nullptr,
              [](W& w) { w.Rows().FillFrequencies(); }},
             {kCmdEditFillDown, "Menu_Edit_Fill_Down", "向下填充(&N)", "Ctrl+D",
              [](W& w) { w.Rows().FillDown(); }},
             {kCmdEditSortFreq, "Menu_Edit_Sort_Freq", "按频率排序(&S)", nullptr,
              [](W& w) { w.Rows().Sort(true); }},
             {kCmdEditSortName, "Menu_Edit_Sort_Name", "按名称排序(&A)", nullptr,
              [](W& w) { w.Rows().Sort(false); }},
         }},
        {"Menu_View",
         "查看(&V)",
         {
             {kCmdViewFind, "Menu_View_Find", "查找(&F)...", "Ctrl+F",
              [](W& w) { w.m_findBar->Activate(); }},
             {kCmdViewFindNext, "Menu_View_Find_Next", "查找下一个(&N)", "F3",
              [](W& w) { w.FindAgain(true); }},
             {kCmdViewFindPrevious, "Menu_View_Find_Previous", "查找上一个(&V)", "Shift+F3",
              [](W& w) { w.FindAgain(false); }},
             {kCmdViewGoto, "Menu_View_Goto", "转到信道(&G)...", "Ctrl+G",
              [](W& w) { w.GoToChannel(); }},
             {},
             {kCmdViewHideEmpty, "Menu_View_Hide_Empty", "隐藏空信道(&H)", nullptr,
              [](W& w) {
                  // Qt flips a checkable item before it emits triggered, so isChecked() already
                  // gives the state the user has just chosen.
                  w.m_view->Table()->SetHideEmpty(w.Action(kCmdViewHideEmpty)->isChecked());
              },
              MenuItem::kCheckable},
         }},
        {"Menu_Program",
         "编程(&P)",
         {
             {kCmdReadData, "Menu_Program_ReadData", "从对讲机读取数据(&R)", "Ctrl+R",
              [](W& w) { RunTransferDialog(w, true); }},
             {kCmdWriteData, "Menu_Program_WriteData", "向对讲机写入数据(&W)", "Ctrl+W",
              [](W& w) { RunTransferDialog(w, false); }},
             {kCmdWriteSeveral, "Menu_Program_WriteSeveral", "写入多台对讲机(&S)...", nullptr,
              [](W& w) { RunFleetDialog(w); }},
             // The two write choices are remembered; their items follow them.
             {kCmdVerifyAfterWrite, "Menu_Program_Verify", "写入后校验(&V)", nullptr, nullptr,
              MenuItem::kCheckable},
             {kCmdBackupFirst, "Menu_Program_BackupFirst", "写入前先备份对讲机(&B)", nullptr,
              nullptr, MenuItem::kCheckable},
             {},
             {kCmdRadiogram, "Menu_Program_Radiogram", "收音机频率", nullptr,
              [](W& w) { RunFmPresetsDialog(w); }},
         }},
        {"Menu_Setting",
         "设置(&S)",
         {
             {kCmdPort, "Menu_Setting_Port", "通信端口(&C)", "Ctrl+C",
              [](W& w) { RunPortDialog(w); }},
             {kCmdLanguage, "Menu_Setting_Language", "语言转换(&L)", "Ctrl+L",
              [](W& w) { RunLanguageDialog(w); }},
         }},
        {"Menu_Help",
         "帮助(&H)",
         {
             {kCmdHelp, "Menu_Help_Help", "帮助(&H)", "F1", [](W& w) { OpenHelp(w); }},
             {kCmdHelpSaveTrace, "Menu_Help_Save_Trace", "保存通信记录(&L)...", nullptr,
              [](W& w) { SaveTransferLog(w); }},
             {kCmdAppAbout, "Menu_App_About", "关于(&A)...", nullptr,
              [](W& w) { RunAboutDialog(w); }},
         }},
    };
    return table;
}

// Made anew for each command from the window and the table the view returns at that moment; the
// menu functions call this each time and keep no RowCommands between commands.
RowCommands MainWindow::Rows() {
    return RowCommands(*this, *m_view->Table());
}

// F3 passes true and Shift+F3 false. A field holding only spaces counts as empty, so it leads to
// the bar being activated and not to a search.
void MainWindow::FindAgain(bool next) {
    // Goes on with the last text, the bar shown for its note; without one it asks.
    if (m_findBar->Field()->text().trimmed().isEmpty()) {
        m_findBar->Activate();
    } else {
        m_findBar->show();
        next ? m_findBar->FindNext() : m_findBar->FindPrevious();
    }
}

// Creates one QAction per command row and records it in m_commandActions, and each menu in
// m_menuKeys. It has to run before BuildToolBar and TranslateMenu, which work on these items. It
// does not clear earlier entries, so a second call would add a second set of menus.
void MainWindow::BuildMenus() {
    for (const TopMenu& top : MenuTable()) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(top.builtInText));
        m_menuKeys.emplace_back(menu, top.key);
        for (const MenuItem& item : top.items) {
            if (item.command == 0) {
                menu->addSeparator();
                continue;
            }
            // This row makes no item of its own. Its separator is the anchor before which
            // UpdateRecentMenu inserts the recent files, so they stand between the print items and
            // Exit however often the list is rebuilt.
            if (item.command == kRecentFilesPlace) {
                m_fileMenu = menu;
                m_recentAnchor = menu->addSeparator();
                continue;
            }
            auto* action = new QAction(QString::fromUtf8(item.builtInText), this);
            const int command = item.command;
            // The number is stored twice: as the property that CommandOf reads from any QObject, a
            // tool button included, and as the action's own data.
            action->setProperty(kCommandProperty, command);
            action->setData(command);
            action->setShortcuts(KeysOf(item.shortcuts));
            action->setCheckable((item.flags & MenuItem::kCheckable) != 0);
            // The number is captured by value, and RunCommand looks the row up again when the item
            // is triggered. Items whose row has no function are connected as well; for them the
            // lookup simply finds nothing to run.
            connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
            menu->addAction(action);
            m_commandActions.emplace_back(command, action);
        }
    }
    // Needs m_fileMenu and m_recentAnchor, which the loop sets on reaching the recent files row,
    // so it cannot move above the loop.
    UpdateRecentMenu();
    QAction* verify = Action(kCmdVerifyAfterWrite);
    // The state is set before the connection is made, so that showing the stored choice does not
    // write it back. The work hangs on toggled, not on the table, whose function for this item and
    // for the backup item is null; toggled also reports changes made by code.
    verify->setChecked(VerifyAfterWriting());
    connect(verify, &QAction::toggled, this, [this](bool on) { SetVerifyAfterWriting(on, this); });
    QAction* backupFirst = Action(kCmdBackupFirst);
    backupFirst->setChecked(BackupBeforeWriting());
    connect(backupFirst, &QAction::toggled, this,
            [this](bool on) { SetBackupBeforeWriting(on, this); });
}

void MainWindow::BuildToolBar() {
    m_toolBar = addToolBar(QStringLiteral("Standard"));
    // Qt's saveState and restoreState recognise a toolbar by its object name, so this has to stay
    // the same and must not be translated.
    m_toolBar->setObjectName(QStringLiteral("toolBar"));
    m_toolBar->setIconSize(QSize(16, 16));
    m_toolBar->setMovable(true);
    // Buttons from left to right; a 0 in place of a command makes a separator. ThemeIcon is given
    // a drawn icon along with the theme name, while the two radio commands use drawn icons alone.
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
        // The very action of the menu, not a copy: text, shortcut, enabled state and the command
        // it runs are shared between item and button. The icon set here belongs to the action too.
        QAction* action = Action(command);
        action->setIcon(icon);
        m_toolBar->addAction(action);
        // The button exists only once the action has been added. It gets the command number itself
        // because events reach the filter with the button as their object, not the action.
        QWidget* button = m_toolBar->widgetForAction(action);
        button->setProperty(kCommandProperty, command);
        button->installEventFilter(this);
    }
}

// Puts the current language's texts on the existing menus and items; shortcuts and checks are not
// touched. Both the menus and the toolbar must have been built, as NameToolButtons uses m_toolBar
// without a test.
void MainWindow::TranslateMenu() {
    for (const auto& [menu, key] : m_menuKeys) {
        menu->setTitle(LookupQ(key));
    }
    for (const TopMenu& top : MenuTable()) {
        for (const MenuItem& item : top.items) {
            // Separators and the recent files row have no key and therefore no text to look up.
            if (item.key == nullptr) {
                continue;
            }
            if (QAction* action = Action(item.command)) {
                SetItemText(action, LookupQ(item.key));
            }
        }
    }
    // The order counts: the loop has just given Undo and Redo their plain texts, so their step
    // texts must be set again afterwards. The buttons come last because their names are taken from
    // the finished item texts.
    UpdateUndoItems();
    NameToolButtons();
}

void MainWindow::NameToolButtons() {
    for (QAction* action : m_toolBar->actions()) {
        // A separator in a toolbar has a widget of its own as well, so a null test alone would
        // give it a name.
        if (QWidget* button = m_toolBar->widgetForAction(action);
            button != nullptr && !action->isSeparator()) {
            NameButton(button, action);
        }
    }
}

void MainWindow::RunCommand(int command) {
    // Recent files have a range of numbers instead of table rows. The third entry carries
    // kCmdFileRecent + 2, giving i = 2 and files[2]. The list is read afresh here, so if it has
    // become shorter since the menu was built, the size test makes the command do nothing.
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
    for (const TopMenu& top : MenuTable()) {
        for (const MenuItem& item : top.items) {
            // The first row with the number and a function ends the search. An unknown number, or
            // an item such as the verify choice that has no function, passes through without
            // effect beyond the committed edit.
            if (item.command == command && item.run != nullptr) {
                item.run(*this);
                return;
            }
        }
    }
}

}  // namespace tavrik::gui

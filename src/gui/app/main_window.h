// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: menu, tool bar, the status bar pane with the serial port, the form with
// the channel grid, and the file commands around the single document.
#pragma once

#include <QMainWindow>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "common/shell.h"
#include "exchange/channel_csv.h"
#include "image/tavrik_doc.h"
#include "link/serial_port.h"

class QAction;
class QLabel;
class QMenu;
class QToolBar;

namespace tavrik::gui {

class AfterFirstPaint;
class AppContext;
class BackupPruner;
class FindBar;
class RowCommands;
class TavrikView;

// Command numbers of the menu, the tool bar and the keys; the language files and the tool
// tips address the items by them.
enum Command : int {
    kCmdFileNew = 57600,
    kCmdFileOpen = 57601,
    kCmdFileSave = 57603,
    kCmdFileSaveAs = 57604,
    kCmdFileImport = 32789,
    kCmdFileExport = 32790,
    kCmdFilePrintSetup = 57606,
    kCmdFilePrint = 57607,
    kCmdFilePrintPreview = 57609,
    kCmdFileRecent = 57616,  // and the three after it
    kCmdEditDelete = 57632,
    kCmdEditCopy = 57634,
    kCmdEditCut = 57635,
    kCmdEditPaste = 57637,
    kCmdEditUndo = 57643,
    kCmdEditRedo = 57644,
    kCmdEditInsert = 32786,
    kCmdEditMoveUp = 32787,
    kCmdEditMoveDown = 32788,
    kCmdAppAbout = 57664,
    kCmdAppExit = 57665,
    kCmdReadData = 32771,
    kCmdWriteData = 32772,
    kCmdPort = 32773,
    kCmdLanguage = 32774,
    kCmdHelp = 32775,
    kCmdRadiogram = 32785,
    kCmdFileOpenBackup = 32800,
    kCmdFileCompareFile = 32801,
    kCmdFileCompareRadio = 32802,
    kCmdHelpSaveTrace = 32803,
    kCmdViewFind = 32840,
    kCmdViewFindNext = 32841,
    kCmdViewFindPrevious = 32842,
    kCmdViewGoto = 32843,
    kCmdViewHideEmpty = 32844,
    kCmdVerifyAfterWrite = 32860,
    kCmdBackupFirst = 32861,
    kCmdWriteSeveral = 32862,
    kCmdEditFill = 32880,
    kCmdEditFillDown = 32881,
    kCmdEditSortFreq = 32882,
    kCmdEditSortName = 32883,
    kCmdFileImportStock = 32884,
    kCmdEditSetSelected = 32885,
};

// Gives a menu item a text of a language file ("&Save\tCtrl+S"): the part before the tab
// names the item; its menu shows its real shortcut after it.
void SetItemText(QAction* action, const QString& text);

// Where earlier versions kept the recent-file list (QSettings organisation name).
inline constexpr const char* kProfileKey = "ZQ-470 radio program software";

// The file of the recent-file list, in the user's settings folder beside setting.ini.
QString RecentFilesStore();

// Brings the list of the former store (under kProfileKey) into RecentFilesStore() when
// that does not exist yet; true when a list was carried over.
bool CarryOverRecentFiles();

// A save of that file that was killed (Qt writes the new content beside it and renames it
// over) leaves a temporary NAME.XXXXXX there, six letters or digits after the file's own
// name. Removes those of store's name that are older than a minute; a younger one may be
// the save of another copy of the program that is running. Returns how many went.
int RemoveStaleSettingsTemporaries(const QString& store);

class MainWindow : public QMainWindow, public Shell {
    Q_OBJECT
  public:
    static constexpr int kRecentFileCount = 4;
    static constexpr const char* kFileFilter = "Radio Program Data Files(*.8Q *.8q)";
    static constexpr const char* kCsvFilter = "CSV files (*.csv)";

    // Uses ProgramFolder, SettingsPath and LanguagePath as they are set, and starts the
    // application's document anew without a question. The application must outlive the
    // window.
    explicit MainWindow(AppContext& app, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Shell
    CTavrikDoc& Document() override { return m_doc; }
    SerialPort& Port() override { return m_port; }
    QWidget* Window() override { return this; }
    void ShowPort(int portNumber) override;
    void ApplyLanguage() override;

    // Menu titles and items from the Menu_* texts of the current language.
    void TranslateMenu();

    // When an opened file goes to the top of the recent list: at once, or once the window
    // has shown its first frame (the file named at start: the list's save, synced to the
    // disk, need not hold the first frame up).
    enum class Remember { Now, AfterFirstPaint };
    // Every way of opening a file ends here: the save question for a modified document,
    // a fresh default document, then the file. False when nothing was loaded.
    bool OpenDocumentFile(const QString& path, Remember remember = Remember::Now);

    // The file commands.
    void FileNew();
    void FileOpen();
    bool FileSave();
    bool FileSaveAs();
    // Channels from a CSV file into the document (one undo step), and all used channels out
    // to one. False when nothing was read or written.
    bool FileImportChannels();
    // The image of a backup (or any data file) as a new untitled, unmodified document, so
    // that a save asks for a name and the backup itself is never overwritten.
    bool OpenAsUntitled(const QString& path);
    bool FileExportChannels();

    // The item of a command number (menu and tool bar share it); nullptr when none.
    QAction* Action(int command) const;
    TavrikView* View() const { return m_view.get(); }
    QLabel* PortPane() const { return m_portPane; }
    // How many channels are programmed, kept current after every edit and refresh.
    QLabel* CountPane() const { return m_countPane; }
    FindBar* Finder() const { return m_findBar; }
    QToolBar* ToolBar() const { return m_toolBar; }
    QStringList RecentFiles() const;

    // Asks for a file name to open (save false) or to save to (save true); an empty result
    // cancels. Replaceable so that the file commands can run without a native dialog.
    using FileDialogHook = std::function<QString(bool save, const QString& suggestion)>;
    void SetFileDialogHook(FileDialogHook hook) { m_fileDialog = std::move(hook); }
    // The same for the CSV files of Import and Export channels.
    void SetCsvDialogHook(FileDialogHook hook) { m_csvDialog = std::move(hook); }
    // Where an imported list goes; nothing cancels the import. Replaceable like the above.
    using PlacementHook = std::function<std::optional<ImportPlacement>()>;
    void SetPlacementHook(PlacementHook hook) { m_placementDialog = std::move(hook); }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // One row of the menu table: an item, its text, its keys and what it does.
    struct MenuItem {
        static constexpr unsigned kCheckable = 1;
        int command = 0;                     // 0: a separator
        const char* key = nullptr;           // its Menu_* text
        const char* builtInText = nullptr;   // where a language file is missing altogether
        const char* shortcuts = nullptr;     // "Ctrl+Z;Alt+Backspace"
        void (*run)(MainWindow&) = nullptr;  // after the pending cell edit is committed
        unsigned flags = 0;
    };
    // A menu of the menu bar: its text key, its built-in text and its items.
    struct TopMenu {
        const char* key;
        const char* builtInText;
        std::vector<MenuItem> items;
    };
    // Where the File menu lists the recent files.
    static constexpr int kRecentFilesPlace = -1;
    static const std::vector<TopMenu>& MenuTable();

    void BuildMenus();
    void BuildToolBar();
    void BuildStatusBar();
    void NameToolButtons();
    void RunCommand(int command);
    RowCommands Rows();
    // Find next (or previous) with the find bar's text; the bar asks for one when empty.
    void FindAgain(bool next);
    // Undo and Redo name their steps and are enabled only when there is one.
    void UpdateUndoItems();
    void UpdateChannelCount();
    // Asks for a channel number and makes it the current row.
    void GoToChannel();

    // The save question; false when the user cancelled (or the save failed).
    bool SaveModified();
    bool StoreTo(const QString& path);
    QString AskFileName(bool save);
    QString AskCsvFileName(bool save);
    // An error box for a file that could not be read or written: the headline (a key such
    // as IDS_ERROR_SAVEFILE) followed by the error's own text.
    void ShowFileError(const char* headlineKey, const Error& error);
    // Says why, and true, when setting.ini has no model table to check frequencies against.
    bool RefusedWithoutModelTable();
    void AddRecentFile(const QString& path);
    void RemoveRecentFile(const QString& path);
    void WriteRecentFiles(const QStringList& files);
    void UpdateRecentMenu();

    // Owned by the application.
    CTavrikDoc& m_doc;
    SerialPort& m_port;
    // The central widget. Owned here rather than left to the window's children, so that it
    // is destroyed while the window it calls back into (through Shell) is still whole.
    std::unique_ptr<TavrikView> m_view;
    QToolBar* m_toolBar = nullptr;
    QLabel* m_portPane = nullptr;
    QLabel* m_countPane = nullptr;
    FindBar* m_findBar = nullptr;
    QMenu* m_fileMenu = nullptr;
    QAction* m_recentAnchor = nullptr;
    std::vector<QAction*> m_recentActions;
    // The items of the menu table, by command number, in the table's order.
    std::vector<std::pair<int, QAction*>> m_commandActions;
    std::vector<std::pair<QMenu*, const char*>> m_menuKeys;
    FileDialogHook m_fileDialog;
    FileDialogHook m_csvDialog;
    PlacementHook m_placementDialog;
    int m_stateListener = 0;
    int m_refreshListener = 0;
    // Old backups go once the first frame is up.
    std::unique_ptr<BackupPruner> m_pruner;
    std::unique_ptr<AfterFirstPaint> m_afterFirstPaint;
    // An opened file for the recent list once the first frame is shown, and whether it has
    // been.
    QString m_rememberAfterFirstPaint;
    bool m_firstFrameShown = false;
};

}  // namespace tavrik::gui

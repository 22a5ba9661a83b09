#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHelpEvent>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include "app/application.h"
#include "app/edit_commands.h"
#include "common/language_choice.h"
#include "common/message_box.h"
#include "common/translate.h"
#include "dialogs/backup_dialog.h"
#include "dialogs/compare_dialog.h"
#include "dialogs/dialogs.h"
#include "dialogs/fleet_dialog.h"
#include "dialogs/stock_dialog.h"
#include "dialogs/transfer_dialog.h"
#include "dialogs/transfer_records.h"
#include "editor/channel_model.h"
#include "editor/channel_table.h"
#include "editor/find_bar.h"
#include "editor/row_drag.h"
#include "editor/tavrik_view.h"
#include "exchange/channel_csv.h"
#include "exchange/file_care.h"
#include "i18n/app_paths.h"
#include "i18n/language.h"
#include "i18n/profile.h"
#include "i18n/user_settings.h"
#include "settings/settings_panels.h"

namespace tavrik::gui {
namespace {

constexpr const char* kCommandProperty = "cmdId";
constexpr const char* kRecentGroup = "Recent File List";
// A save of the store leaves its temporary file for moments; one older than this belongs
// to a save that was killed.
constexpr qint64 kStaleTemporarySeconds = 60;
constexpr int kDefaultWidth = 900;
constexpr int kDefaultHeight = 800;

std::string LocalPath(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

int CommandOf(const QObject* object) {
    const QVariant v = object->property(kCommandProperty);
    return v.isValid() ? v.toInt() : 0;
}

// Tool bar pictures: the fallbacks where no icon theme has a picture, and the radio
// commands, which no theme names. Drawing them costs less at start-up than decoding the
// style's bitmaps.
enum class Drawn { NewFile, OpenFile, SaveFile, ReadRadio, WriteRadio, Print };

QIcon DrawnIcon(Drawn kind) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 40, 40);
    if (kind == Drawn::NewFile) {
        // A sheet of paper with its top right corner folded down.
        QPainterPath sheet;
        sheet.moveTo(3.5, 1.5);
        sheet.lineTo(9.5, 1.5);
        sheet.lineTo(13.5, 5.5);
        sheet.lineTo(13.5, 14.5);
        sheet.lineTo(3.5, 14.5);
        sheet.closeSubpath();
        p.setPen(ink);
        p.setBrush(Qt::white);
        p.drawPath(sheet);
        QPainterPath fold;
        fold.moveTo(9.5, 1.5);
        fold.lineTo(9.5, 5.5);
        fold.lineTo(13.5, 5.5);
        p.setBrush(QColor(210, 210, 210));
        p.drawPath(fold);
        return QIcon(pixmap);
    }
    if (kind == Drawn::OpenFile) {
        // A folder with its front flap tilted open.
        const QColor folder(230, 180, 60);
        p.setPen(ink);
        p.setBrush(folder.darker(115));
        QPainterPath back;
        back.moveTo(1.5, 3.5);
        back.lineTo(5.5, 3.5);
        back.lineTo(7, 5);
        back.lineTo(12.5, 5);
        back.lineTo(12.5, 13.5);
        back.lineTo(1.5, 13.5);
        back.closeSubpath();
        p.drawPath(back);
        p.setBrush(folder);
        QPainterPath flap;
        flap.moveTo(1.5, 13.5);
        flap.lineTo(4, 7.5);
        flap.lineTo(15.5, 7.5);
        flap.lineTo(12.5, 13.5);
        flap.closeSubpath();
        p.drawPath(flap);
        return QIcon(pixmap);
    }
    if (kind == Drawn::SaveFile) {
        // A floppy disk: the body, its metal shutter at the top and the label below.
        p.setPen(ink);
        p.setBrush(QColor(60, 90, 160));
        QPainterPath body;
        body.moveTo(1.5, 1.5);
        body.lineTo(12.5, 1.5);
        body.lineTo(14.5, 3.5);
        body.lineTo(14.5, 14.5);
        body.lineTo(1.5, 14.5);
        body.closeSubpath();
        p.drawPath(body);
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(4.5, 1.5, 7, 4));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(60, 90, 160));
        p.drawRect(QRectF(8.5, 2.5, 2, 2));
        p.setPen(ink);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3.5, 8.5, 9, 6));
        return QIcon(pixmap);
    }
    if (kind == Drawn::Print) {
        p.setPen(ink);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));  // paper in
        p.setBrush(QColor(180, 180, 180));
        p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1, 1);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 10.5, 7, 4));  // paper out
        return QIcon(pixmap);
    }
    // A radio with an arrow: down into the computer (read) or up into the radio (write).
    p.setPen(ink);
    p.setBrush(QColor(90, 90, 90));
    p.drawRoundedRect(QRectF(1.5, 4.5, 6, 10), 1, 1);
    p.drawLine(QPointF(3, 4.5), QPointF(3, 0.5));  // antenna
    p.setPen(Qt::NoPen);
    p.setBrush(kind == Drawn::ReadRadio ? QColor(30, 120, 200) : QColor(200, 90, 30));
    QPainterPath arrow;
    if (kind == Drawn::ReadRadio) {
        arrow.moveTo(10, 2);
        arrow.lineTo(13, 2);
        arrow.lineTo(13, 8);
        arrow.lineTo(15.5, 8);
        arrow.lineTo(11.5, 13);
        arrow.lineTo(7.5, 8);
        arrow.lineTo(10, 8);
    } else {
        arrow.moveTo(10, 14);
        arrow.lineTo(13, 14);
        arrow.lineTo(13, 8);
        arrow.lineTo(15.5, 8);
        arrow.lineTo(11.5, 3);
        arrow.lineTo(7.5, 8);
        arrow.lineTo(10, 8);
    }
    arrow.closeSubpath();
    p.drawPath(arrow);
    return QIcon(pixmap);
}

QIcon ThemeIcon(const char* name, const QIcon& fallback) {
    // Without a desktop's theme Qt looks in "hicolor", the fallback theme, which by the icon
    // theme rules holds application icons only: the lookup would parse its whole index to
    // find nothing, a good part of the start-up under X.
    const QString theme = QIcon::themeName();
    if (theme.isEmpty() || theme == QLatin1String("hicolor")) {
        return fallback;
    }
    return QIcon::fromTheme(QString::fromLatin1(name), fallback);
}

// The open or save dialog for one kind of file: saving starts at the suggested name,
// opening in the folder of the current document. Empty when cancelled.
QString RunFileDialog(QWidget* parent, bool save, const QString& filter, const QString& suffix,
                      const QString& suggestion, const QString& current) {
    QFileDialog dialog(parent);
    dialog.setNameFilter(filter);
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(suffix);
        dialog.selectFile(suggestion);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (!current.isEmpty()) {
            dialog.setDirectory(QFileInfo(current).absolutePath());
        }
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    return dialog.selectedFiles().constFirst();
}

QString LookupQ(const char* key) {
    return Text(key);
}

}  // namespace

MainWindow::MainWindow(AppContext& app, QWidget* parent)
    : QMainWindow(parent), m_doc(app.Document()), m_port(app.Port()) {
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
    ShowPort(ConfiguredPortNumber(SettingsPath()));
    setWindowTitle(LookupQ("IDS_WINDOWNAME"));
    m_pruner = std::make_unique<BackupPruner>(this);
    m_afterFirstPaint = std::make_unique<AfterFirstPaint>([this] {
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
    m_doc.RemoveListener(m_stateListener);
    m_doc.RemoveListener(m_refreshListener);
    // The view removes its own listener from the document; it goes before the rest of the
    // window, whose menus and Shell it uses.
    m_view.reset();
    m_port.Close();
}

// ---- Menu, tool bar, status bar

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

void MainWindow::BuildStatusBar() {
    m_portPane = new QLabel(this);
    m_portPane->setObjectName(QStringLiteral("portPane"));
    m_portPane->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("COMXXX")) + 8);
    statusBar()->addWidget(m_portPane);
    m_countPane = new QLabel(this);
    m_countPane->setObjectName(QStringLiteral("countPane"));
    statusBar()->addPermanentWidget(m_countPane);
    statusBar()->setSizeGripEnabled(true);
}

QAction* MainWindow::Action(int command) const {
    // Every command item is made with the window as its parent; a search through the whole
    // widget tree would visit the hundreds of form controls as well.
    for (QAction* action : findChildren<QAction*>(Qt::FindDirectChildrenOnly)) {
        if (CommandOf(action) == command) {
            return action;
        }
    }
    return nullptr;
}

void MainWindow::ShowPort(int portNumber) {
    m_portPane->setText(QStringLiteral("COM%1").arg(portNumber));
    m_portPane->setToolTip(QString::fromStdString(PortDevice(portNumber, SettingsPath())));
    m_portPane->repaint();
}

void MainWindow::TranslateMenu() {
    for (const auto& [menu, key] : m_menuKeys) {
        menu->setTitle(LookupQ(key));
    }
    for (const auto& [command, key] : m_commandKeys) {
        if (QAction* action = Action(command)) {
            action->setText(LookupQ(key));
        }
    }
    UpdateUndoItems();
}

void MainWindow::UpdateUndoItems() {
    QAction* undo = Action(kCmdEditUndo);
    QAction* redo = Action(kCmdEditRedo);
    if (undo == nullptr || redo == nullptr) {
        return;
    }
    undo->setText(StepMenuText("Menu_Edit_Undo", "IDS_UNDO_FMT", m_doc.UndoName()));
    undo->setEnabled(m_doc.CanUndo());
    redo->setText(StepMenuText("Menu_Edit_Redo", "IDS_REDO_FMT", m_doc.RedoName()));
    redo->setEnabled(m_doc.CanRedo());
}

void MainWindow::UpdateChannelCount() {
    if (m_countPane == nullptr) {
        return;
    }
    int programmed = 0;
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
    }
    if (!warning.isEmpty()) {
        ShowWarning(this, warning, "tavrikLanguageWarning");
    }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* widget = qobject_cast<QWidget*>(watched);
        const QString tip = ToolTipText(CommandOf(watched));
        if (widget != nullptr && !tip.isEmpty()) {
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip, widget);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- Commands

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

void MainWindow::FileNew() {
    m_view->CommitPendingEdit();
    if (!SaveModified()) {
        return;
    }
    // Cancel leaves the document exactly as it is.
    if (!AskOkCancel(this, LookupQ("IDS_WARN_CLEAR"), LookupQ("IDS_PROMPT"))) {
        return;
    }
    m_doc.NewDocument();
}

void MainWindow::FileOpen() {
    const QString path = AskFileName(false);
    if (!path.isEmpty()) {
        OpenDocumentFile(path);
    }
}

bool MainWindow::FileSave() {
    m_view->CommitPendingEdit();
    const QString path = QFile::decodeName(QByteArray::fromStdString(m_doc.PathName()));
    if (path.isEmpty()) {
        const QString chosen = AskFileName(true);
        if (chosen.isEmpty()) {
            return false;
        }
        m_doc.PrepareSave();
        return StoreTo(chosen);
    }
    if (!AskOkCancel(this, LookupQ("IDS_WARN_SAVE") + path, LookupQ("IDS_PROMPT"))) {
        return false;
    }
    m_doc.PrepareSave();
    return StoreTo(path);
}

bool MainWindow::FileSaveAs() {
    m_view->CommitPendingEdit();
    const QString path = AskFileName(true);
    return !path.isEmpty() && StoreTo(path);
}

bool MainWindow::FileImportChannels() {
    m_view->CommitPendingEdit();
    const QString path = AskCsvFileName(false);
    if (path.isEmpty()) {
        return false;
    }
    const Result<ImportReport> imported = ImportChannelsCsvFile(m_doc, LocalPath(path));
    if (!imported) {
        ShowFileError("IDS_ERROR_OPENFILE", imported.error());
        return false;
    }
    const ImportReport& report = imported.value();
    if (report.imported > 0) {
        m_doc.RefreshViews();
    }
    if (!report.issues.empty()) {
        ShowImportReport(this, report, "IDS_IMPORT_REPORT");
    }
    return report.imported > 0;
}

bool MainWindow::FileExportChannels() {
    m_view->CommitPendingEdit();
    QString path = AskCsvFileName(true);
    if (path.isEmpty()) {
        return false;
    }
    if (QFileInfo(path).suffix().isEmpty()) {
        path += QStringLiteral(".csv");
    }
    // Written beside the target and renamed over it, so a failed export never leaves a
    // half-written file in place of a good one.
    if (const Status written = ExportChannelsCsvFile(m_doc, LocalPath(path)); !written) {
        ShowFileError("IDS_ERROR_SAVEFILE", written.error());
        return false;
    }
    return true;
}

QString MainWindow::AskCsvFileName(bool save) {
    const QString current = QFile::decodeName(QByteArray::fromStdString(m_doc.PathName()));
    const QString suggestion = current.isEmpty() ? QStringLiteral("channels.csv")
                                                 : QFileInfo(current).path() + QLatin1Char('/') +
                                                       QFileInfo(current).completeBaseName() +
                                                       QStringLiteral(".csv");
    if (m_csvDialog) {
        return m_csvDialog(save, suggestion);
    }
    return RunFileDialog(this, save, QString::fromLatin1(kCsvFilter), QStringLiteral("csv"),
                         suggestion, current);
}

bool MainWindow::OpenDocumentFile(const QString& path) {
    m_view->CommitPendingEdit();
    // A file that will be refused is found out before anything happens to the document the
    // user is working on: a mistaken open neither asks to save nor throws the work away.
    Status loaded;
    {
        CTavrikDoc probe(m_doc.SettingsPath());
        loaded = probe.LoadFile(LocalPath(path));
    }
    if (loaded) {
        if (!SaveModified()) {
            return false;
        }
        m_doc.NewDocument();
        loaded = m_doc.LoadFile(LocalPath(path));
    }
    setWindowTitle(LookupQ("IDS_WINDOWNAME"));
    if (!loaded) {
        // A file that is not a data file gets the program's own warning; a file that cannot
        // be read at all is reported with the system's reason and leaves the recent list.
        if (loaded.error().code == ErrorCode::BadContent) {
            ShowError(this,
                      LookupQ("IDS_WARN_LOAD") + QStringLiteral("\n\n") +
                          QString::fromStdString(ErrorText(loaded.error())),
                      QApplication::applicationName());
        } else {
            RemoveRecentFile(path);
            ShowFileError("IDS_ERROR_OPENFILE", loaded.error());
        }
        return false;
    }
    AddRecentFile(path);
    return true;
}

bool MainWindow::OpenAsUntitled(const QString& path) {
    m_view->CommitPendingEdit();
    CTavrikDoc backup(m_doc.SettingsPath());
    if (const Status loaded = backup.LoadFile(LocalPath(path)); !loaded) {
        ShowFileError("IDS_ERROR_OPENFILE", loaded.error());
        return false;
    }
    if (!SaveModified()) {
        return false;
    }
    m_doc.NewDocument();
    m_doc.ReplaceImage(backup.Image().Bytes());
    setWindowTitle(LookupQ("IDS_WINDOWNAME"));
    ApplyLanguage();
    return true;
}

void MainWindow::ShowFileError(const char* headlineKey, const Error& error) {
    ShowError(this, LookupQ(headlineKey) + QString::fromStdString(ErrorText(error)),
              QApplication::applicationName());
}

bool MainWindow::SaveModified() {
    if (!m_doc.IsModified()) {
        return true;
    }
    const QString path = QFile::decodeName(QByteArray::fromStdString(m_doc.PathName()));
    switch (AskSaveChanges(this, path)) {
        case 1:
            // Saving from the question stores at once, or asks for a name first.
            return path.isEmpty() ? FileSaveAs() : StoreTo(path);
        case 0:
            return true;
        default:
            return false;
    }
}

bool MainWindow::StoreTo(const QString& path) {
    if (const Status stored = m_doc.StoreFile(LocalPath(path)); !stored) {
        ShowFileError("IDS_ERROR_SAVEFILE", stored.error());
        return false;
    }
    AddRecentFile(path);
    setWindowTitle(LookupQ("IDS_WINDOWNAME"));
    return true;
}

QString MainWindow::AskFileName(bool save) {
    const QString current = QFile::decodeName(QByteArray::fromStdString(m_doc.PathName()));
    const QString suggestion = current.isEmpty() ? QStringLiteral("Item.8Q") : current;
    // Only a name typed for saving gets the extension; the document's own path, wherever
    // it came from, is saved to exactly as it is.
    auto withSuffix = [save](QString name) {
        if (save && !name.isEmpty() && QFileInfo(name).suffix().isEmpty()) {
            name += QStringLiteral(".8Q");
        }
        return name;
    };
    if (m_fileDialog) {
        return withSuffix(m_fileDialog(save, suggestion));
    }
    return withSuffix(RunFileDialog(this, save, QString::fromLatin1(kFileFilter),
                                    QStringLiteral("8Q"), suggestion, current));
}

// ---- Recent files

QString RecentFilesStore() {
    return QSettings(QString::fromLatin1(kProfileKey), QApplication::applicationName()).fileName();
}

int RemoveStaleSettingsTemporaries(const QString& store) {
    const QFileInfo storeInfo(store);
    // QSaveFile's name for the new content: the file's name, a dot and six letters or digits.
    const QRegularExpression temporary(QStringLiteral("^%1\\.[A-Za-z0-9]{6}$")
                                           .arg(QRegularExpression::escape(storeInfo.fileName())));
    const QDateTime stale = QDateTime::currentDateTimeUtc().addSecs(-kStaleTemporarySeconds);
    int removed = 0;
    QDirIterator it(storeInfo.absolutePath(), QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        if (entry.isFile() && temporary.match(entry.fileName()).hasMatch() &&
            entry.lastModified().toUTC() < stale && QFile::remove(entry.filePath())) {
            ++removed;
        }
    }
    return removed;
}

QStringList MainWindow::RecentFiles() const {
    QSettings settings(QString::fromLatin1(kProfileKey), QApplication::applicationName());
    settings.beginGroup(QString::fromLatin1(kRecentGroup));
    QStringList files;
    for (int i = 1; i <= kRecentFileCount; ++i) {
        const QString file = settings.value(QStringLiteral("File%1").arg(i)).toString();
        if (!file.isEmpty()) {
            files << file;
        }
    }
    return files;
}

void MainWindow::WriteRecentFiles(const QStringList& files) {
    QSettings settings(QString::fromLatin1(kProfileKey), QApplication::applicationName());
    settings.beginGroup(QString::fromLatin1(kRecentGroup));
    for (int i = 1; i <= kRecentFileCount; ++i) {
        const QString key = QStringLiteral("File%1").arg(i);
        if (i <= files.size()) {
            settings.setValue(key, files[i - 1]);
        } else {
            settings.remove(key);
        }
    }
    settings.endGroup();
    settings.sync();
    UpdateRecentMenu();
}

void MainWindow::AddRecentFile(const QString& path) {
    const QString full = QFileInfo(path).absoluteFilePath();
    QStringList files = RecentFiles();
    files.removeAll(full);
    files.prepend(full);
    WriteRecentFiles(files.mid(0, kRecentFileCount));
}

void MainWindow::RemoveRecentFile(const QString& path) {
    QStringList files = RecentFiles();
    if (files.removeAll(QFileInfo(path).absoluteFilePath()) > 0) {
        WriteRecentFiles(files);
    }
}

void MainWindow::UpdateRecentMenu() {
    for (QAction* action : m_recentActions) {
        m_fileMenu->removeAction(action);
        // Possibly the very item being triggered: it goes once the event loop is back, and
        // answers to no command number meanwhile.
        action->setProperty(kCommandProperty, QVariant());
        action->deleteLater();
    }
    m_recentActions.clear();
    const QStringList files = RecentFiles();
    if (files.isEmpty()) {
        auto* placeholder = new QAction(Text("IDS_RECENT_FILE", "Recent File"), this);
        placeholder->setProperty(kCommandProperty, static_cast<int>(kCmdFileRecent));
        placeholder->setData(static_cast<int>(kCmdFileRecent));
        placeholder->setEnabled(false);
        m_fileMenu->insertAction(m_recentAnchor, placeholder);
        m_recentActions.push_back(placeholder);
        return;
    }
    for (int i = 0; i < files.size(); ++i) {
        const int command = kCmdFileRecent + i;
        auto* action = new QAction(
            QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(files[i])), this);
        action->setProperty(kCommandProperty, command);
        action->setData(command);
        connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
        m_fileMenu->insertAction(m_recentAnchor, action);
        m_recentActions.push_back(action);
    }
}

// ---- Window events

void MainWindow::closeEvent(QCloseEvent* event) {
    m_view->CommitPendingEdit();
    if (!SaveModified()) {
        event->ignore();
        return;
    }
    m_port.Close();
    event->accept();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty() && urls.constFirst().isLocalFile()) {
        event->acceptProposedAction();
    }
}

void MainWindow::dropEvent(QDropEvent* event) {
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            event->acceptProposedAction();
            // Not inside the drop: the questions and messages of the open would hold up the
            // program the file came from.
            const QString path = url.toLocalFile();
            QTimer::singleShot(0, this, [this, path] { OpenDocumentFile(path); });
            return;
        }
    }
}

}  // namespace tavrik::gui

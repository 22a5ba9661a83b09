// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/print.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QLocale>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "common/grid_geometry.h"
#include "common/message_box.h"
#include "common/shell.h"
#include "dialogs/print_module.h"
#include "i18n/app_paths.h"
#include "i18n/profile.h"
#include "image/channel_cells.h"
#include "image/codecs.h"
#include "image/layout.h"
#include "image/tavrik_doc.h"

namespace tavrik::gui {
namespace {

// The page is drawn in the grid's own units: a pixel of the grid is a unit of the page.
using grid::kColumnCount;
using grid::kColumnWidths;
using grid::kRowHeight;
constexpr int kHeadingHeight = grid::kHeaderHeight;
constexpr int kMarginChars = 4;  // left and right, in average character widths
// Used for measuring the margins alone; the page text is drawn at kPageFontSize.
constexpr int kMeasuringFontSize = 9;
constexpr int kPageFontSize = 11;
constexpr int kHeaderTextCapacity = 30;
// The printout adds the offset and direction after the grid's columns, so that a repeater
// channel reads without working out the difference of the two frequencies.
constexpr int kOffsetColumnWidth = 80;
constexpr int kPrintTableWidth = grid::kTableWidth + kOffsetColumnWidth;

const QColor kGridLine(160, 160, 160);
const QColor kFixedFill(236, 236, 236);
const QColor kGreyText(128, 128, 128);

// The size is in pixels, not points, so that the text follows the painter's logical window and
// keeps its proportion to the cells at whatever resolution the printer has.
QFont PrintFont(int pixelSize) {
    QFont font(QStringLiteral("Times New Roman"));
    font.setStyleHint(QFont::Serif);
    font.setWeight(QFont::Normal);
    font.setPixelSize(pixelSize);
    return font;
}

// The cell in column 1 decides: a channel without text there is neither counted nor printed.
bool IsUsed(const ChannelCells& cells) {
    return !cells.text[1].empty();
}

// The width, height and left edge are in logical units, those of the painter window that
// RenderChannelPages sets up, not in printer pixels.
struct PageGeometry {
    int charWidth = 0;
    int logicalWidth = 0;
    int logicalHeight = 0;
    int left = 0;  // window x of the table's left edge
};

// Fits the table and its margins to the paper width and derives the height from the paper's shape:
// a logical width of 600 on paper of 2000 by 3000 pixels gives a logical height of 900. Keeping
// the shape gives both axes the same scale, so the text is not stretched.
PageGeometry MeasurePage(QPrinter& printer) {
    PageGeometry g;
    const QFontMetrics metrics(PrintFont(kMeasuringFontSize), &printer);
    // The average is taken over the 52 letters in the string; the divisor must change with it.
    g.charWidth = metrics.horizontalAdvance(
                      QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ")) /
                  52;
    // At least 1, because both sizes are used as divisors below.
    const int paperWidth = std::max(1, printer.width());
    const int paperHeight = std::max(1, printer.height());
    const int margins = 2 * kMarginChars * g.charWidth;
    g.logicalWidth = kPrintTableWidth + margins;
    g.logicalHeight = static_cast<int>(
        std::lround(static_cast<double>(g.logicalWidth) * paperHeight / paperWidth));
    g.left = kMarginChars * g.charWidth;
    // On a wide sheet (landscape) a page of lines would run off the bottom; the table is
    // then shrunk to fit the height and centred, so no channel is lost off the paper.
    const int needed = 3 * kHeadingHeight + kChannelsPerPage * kRowHeight + kRowHeight;
    // The needed height is made up of the title line, the time line, the column headings, the rows
    // of a full page and one spare row.
    if (g.logicalHeight < needed) {
        g.logicalHeight = needed;
        g.logicalWidth =
            static_cast<int>(std::lround(static_cast<double>(needed) * paperWidth / paperHeight));
        // The width has grown along with the height, so half of what the table leaves over is at
        // least the normal margin.
        g.left = (g.logicalWidth - kPrintTableWidth) / 2;
    }
    return g;
}

// The fill comes first, then the border, then the text, so that the fill covers neither of the
// others. The pen is set anew for the text, which would otherwise take the grid line's colour.
void DrawCell(QPainter& painter, const QRect& rect, const QString& text, bool fixed, bool grey,
              bool greyFill) {
    if (fixed || greyFill) {
        painter.fillRect(rect, kFixedFill);
    }
    painter.setPen(QPen(kGridLine, 0.6));
    painter.drawRect(rect);
    if (!text.isEmpty()) {
        painter.setPen(grey ? kGreyText : QColor(Qt::black));
        painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text);
    }
}

void DrawHeadings(QPainter& painter, int top) {
    int x = 0;
    for (int c = 0; c < kColumnCount; ++c) {
        const std::string key = "IDS_ChText" + std::to_string(c);
        // The headings come from the section ChText of the current language file, with keys
        // IDS_ChText0 upwards by column. A missing key leaves its heading blank.
        const std::string text =
            profile::ReadString("ChText", key, "", kHeaderTextCapacity, LanguagePath());
        DrawCell(painter, QRect(x, top, kColumnWidths[c], kHeadingHeight),
                 QString::fromStdString(text), true, false, false);
        x += kColumnWidths[c];
    }
    DrawCell(painter, QRect(x, top, kOffsetColumnWidth, kHeadingHeight),
             Text("IDS_PRINT_DUPLEX", "Offset"), true, false, false);
}

// "-0.60000" or "+5.00000" for a repeater channel; empty for a simplex or receive-only one.
QString OffsetText(const RadioImage& image, int channel) {
    const int direction = image.GetShift(channel);
    if (image.IsTxBlank(channel) || direction == 0) {
        return {};
    }
    const int32_t offset = ParseFrequency(image.GetFreqText(channel, false));
    // The value counts 100000 to the MHz. The remainder is padded to five digits: 505000 splits
    // into 5 and 5000 and must read 5.05000, not 5.5000. Direction 1 gives the minus sign, other
    // non-zero directions the plus sign.
    return QStringLiteral("%1%2.%3")
        .arg(direction == 1 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(offset / 100000)
        .arg(offset % 100000, 5, 10, QLatin1Char('0'));
}

// Holds what one row needs, so that drawing a page does not go back to the document.
struct PrintedChannel {
    ChannelCells cells;
    QString offset;
};

// The title: the file's name and the model's frequency range (both bands of a two-band
// model).
QString PrintTitle(const CTavrikDoc& doc) {
    const QString name = doc.PathName().empty()
                             ? Text("IDS_PRINT_UNTITLED", "Untitled")
                             : QFileInfo(QString::fromStdString(doc.PathName())).fileName();
    const RadioImage& image = doc.Image();
    auto mhz = [](int32_t v) { return QString::fromStdString(FormatFrequency(v)); };
    if (image.IsTwoBand()) {
        // The values go in through a single arg() call, which replaces all markers in one pass.
        // With chained calls a file name containing "%2" would be taken for a marker itself.
        return Text("IDS_PRINT_TITLE_GAP", "%1, %2 to %3 and %4 to %5 MHz")
            .arg(name, mhz(image.LowLimit()), mhz(image.GapLow()), mhz(image.GapHigh()),
                 mhz(image.HighLimit()));
    }
    return Text("IDS_PRINT_TITLE", "%1, %2 to %3 MHz")
        .arg(name, mhz(image.LowLimit()), mhz(image.HighLimit()));
}

void DrawChannelRow(QPainter& painter, int top, const ChannelCells& cells) {
    int x = 0;
    for (int c = 0; c < kColumnCount; ++c) {
        const bool fixed = c == 0;
        // Column 7 gets the grey fill when the name column is switched off; its text colour still
        // depends on readOnly.
        const bool greyFill = c == 7 && cells.nameColumnOff;
        DrawCell(painter, QRect(x, top, kColumnWidths[c], kRowHeight),
                 QString::fromStdString(cells.text[c]), fixed, !fixed && cells.readOnly[c],
                 greyFill);
        x += kColumnWidths[c];
    }
}

// Adds the offset cell at the right end of the row. DrawHeadings places its offset heading after
// the sum of kColumnWidths, so that sum must equal grid::kTableWidth for the two to line up.
void DrawChannelRow(QPainter& painter, int top, const PrintedChannel& channel) {
    DrawChannelRow(painter, top, channel.cells);
    DrawCell(painter,
             QRect(kPrintTableWidth - kOffsetColumnWidth, top, kOffsetColumnWidth, kRowHeight),
             channel.offset, false, false, false);
}

QString PrintTime() {
    // The weekday is always English, whatever the locale of the machine.
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(QDateTime::currentDateTime(), QStringLiteral("yyyy-MM-dd dddd HH:mm"));
}

// Draws one page, numbered from 1, with the logical origin at the table's left edge and the top of
// the sheet. The caller must have set the painter's window and started a fresh sheet.
void DrawPage(QPainter& painter, int page, int pages, const QString& title,
              const std::vector<PrintedChannel>& used) {
    painter.setFont(PrintFont(kPageFontSize));
    painter.setPen(Qt::black);
    // The title and the page number share this line, one aligned left and the other right.
    const QRect titleLine(0, 0, kPrintTableWidth, kHeadingHeight);
    painter.drawText(titleLine, Qt::AlignLeft | Qt::AlignTop, title);
    painter.drawText(titleLine, Qt::AlignRight | Qt::AlignTop,
                     Text("IDS_PRINT_PAGE", "Page %1 of %2").arg(page).arg(pages));
    painter.drawText(QRect(0, kHeadingHeight, kPrintTableWidth, kHeadingHeight),
                     Qt::AlignLeft | Qt::AlignTop, PrintTime());
    int top = 2 * kHeadingHeight;
    DrawHeadings(painter, top);
    top += kHeadingHeight;
    // Page 1 starts at index 0 and page 3 at twice kChannelsPerPage. The end is held to the size
    // of the list, so the last page may be short, and an empty list gives a page with headings and
    // no rows.
    const int first = kChannelsPerPage * (page - 1);
    const int last = std::min<int>(first + kChannelsPerPage, static_cast<int>(used.size()));
    for (int i = first; i < last; ++i) {
        DrawChannelRow(painter, top, used[i]);
        top += kRowHeight;
    }
}

// QPrinter is not a QObject. This wrapper lets the application object own it and lets a QPointer
// notice when it is gone.
class PrinterHolder : public QObject {
  public:
    using QObject::QObject;
    QPrinter printer{QPrinter::HighResolution};
};

}  // namespace

int CountUsedChannels(const CTavrikDoc& doc) {
    const char nameSwitch = ReadNameSwitch(SettingsPath());
    int used = 0;
    for (int channel = 1; channel <= kChannelCount; ++channel) {
        used += IsUsed(GetChannelCells(doc.Image(), channel, nameSwitch)) ? 1 : 0;
    }
    return used;
}

int ChannelPageCount(const CTavrikDoc& doc) {
    const int used = CountUsedChannels(doc);
    // Rounds up, so one channel more than two full pages makes three. With no used channel there
    // is still one page, holding just the headings.
    return std::max(1, (used + kChannelsPerPage - 1) / kChannelsPerPage);
}

// Returns the number of pages drawn; 0 means that the chosen range holds no page or that the
// painter could not start. The paper is measured on each call, so a changed orientation takes
// effect.
int RenderChannelPages(QPrinter& printer, const CTavrikDoc& doc) {
    // All 99 channels count; the table is read once so that every page shows one state.
    const char nameSwitch = ReadNameSwitch(SettingsPath());
    std::vector<PrintedChannel> used;
    for (int channel = 1; channel <= kChannelCount; ++channel) {
        ChannelCells cells = GetChannelCells(doc.Image(), channel, nameSwitch);
        if (IsUsed(cells)) {
            used.push_back({std::move(cells), OffsetText(doc.Image(), channel)});
        }
    }
    const QString title = PrintTitle(doc);
    const int pages =
        std::max(1, (static_cast<int>(used.size()) + kChannelsPerPage - 1) / kChannelsPerPage);
    int from = 1;
    int to = pages;
    // An unset bound is 0 and means the first or the last page. Of 3 pages, the range 2 to 9
    // becomes 2 to 3, while 5 to 6 becomes 5 to 3 and is refused below.
    if (printer.printRange() == QPrinter::PageRange) {
        from = std::max(1, printer.fromPage());
        to = printer.toPage() > 0 ? std::min(pages, printer.toPage()) : pages;
    }
    // Tested before the painter begins, so that no print job is started for an empty range.
    if (from > to) {
        return 0;
    }

    QPainter painter;
    if (!painter.begin(&printer)) {
        return 0;
    }
    const PageGeometry g = MeasurePage(printer);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setViewport(0, 0, printer.width(), printer.height());
    // The window starts at minus the left margin, which puts x = 0 at the table's edge; the
    // drawing functions can then ignore the margin.
    painter.setWindow(-g.left, 0, g.logicalWidth, g.logicalHeight);
    for (int page = from; page <= to; ++page) {
        // begin() has already opened the first sheet, so a new one is asked for just between
        // pages. Asking after the last would add a blank sheet.
        if (page != from) {
            printer.newPage();
        }
        // The total is that of the whole table, even when a range is printed: page 2 of 5 keeps
        // that number.
        DrawPage(painter, page, pages, title, used);
    }
    painter.end();
    return to - from + 1;
}

// One printer serves print, preview and page setup, so that a choice made in one holds in the
// others. It belongs to the application object and goes with it; the QPointer then turns null, and
// a later call makes a new one.
QPrinter& SessionPrinter() {
    static QPointer<PrinterHolder> holder;
    if (holder.isNull()) {
        holder = new PrinterHolder(QCoreApplication::instance());
    }
    return holder->printer;
}

namespace {

// The module's commands; hidden, so that they never bind to the program's commands of
// the same purpose.
void PrintChannels(Shell& shell) {
    QPrinter& printer = SessionPrinter();
    QPrintDialog dialog(&printer, shell.Window());
    // Limits the page range offered in the dialog to the pages the document gives now.
    dialog.setMinMax(1, ChannelPageCount(shell.Document()));
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    if (RenderChannelPages(printer, shell.Document()) == 0) {
        // A range without pages ends here too, since it also returns 0. The message names the
        // output file when printing to a file, otherwise the printer.
        ShowError(shell.Window(),
                  Text("IDS_PRINT_FAILED", "Printing could not be started on %1.")
                      .arg(printer.outputFileName().isEmpty() ? printer.printerName()
                                                              : printer.outputFileName()),
                  Text("IDS_ERROR"));
    }
}

void PrintPreviewChannels(Shell& shell) {
    QPrinter& printer = SessionPrinter();
    // The printer is shared, so a page range left from an earlier print would otherwise cut the
    // preview short.
    printer.setPrintRange(QPrinter::AllPages);
    QPrintPreviewDialog preview(&printer, shell.Window());
    CTavrikDoc& doc = shell.Document();
    // The signal comes whenever the preview needs its pages, for instance after a change of
    // orientation, and the whole document is rendered again. The captured reference is used while
    // exec() below is running.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested,
                     [&doc](QPrinter* target) { RenderChannelPages(*target, doc); });
    // The view is a child widget inside Qt's dialog; if it is not found, the preview keeps its
    // default mode.
    if (auto* widget = preview.findChild<QPrintPreviewWidget*>()) {
        widget->setViewMode(QPrintPreviewWidget::SinglePageView);
    }
    preview.exec();
}

// The dialog writes its choices straight into the session printer, so its result needs no check.
void PrintSetup(Shell& shell) {
    QPageSetupDialog dialog(&SessionPrinter(), shell.Window());
    dialog.exec();
}

}  // namespace

}  // namespace tavrik::gui

// C linkage keeps the symbol name plain and default visibility exports it, so that it can be
// looked up by name in the loaded module.
extern "C" __attribute__((visibility("default"))) const tavrik::gui::PrintCommands*
tavrik_print_commands() {
    using namespace tavrik::gui;
    // Filled by position, so the order must match the fields of PrintCommands. Being static, the
    // table stays valid after the return, for as long as the module is loaded.
    static const PrintCommands commands{kPrintModuleVersion, PrintChannels, PrintPreviewChannels,
                                        PrintSetup};
    return &commands;
}

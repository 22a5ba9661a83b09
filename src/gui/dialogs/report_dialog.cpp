// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/report_dialog.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

#include "common/message_box.h"
#include "exchange/channel_csv.h"
#include "i18n/language.h"

namespace tavrik::gui {
namespace {

// Lines the list shows before it scrolls.
constexpr int kVisibleLines = 16;

// Bridges the std::string text functions and Qt's strings. The details are numbers already turned
// into text, in the order in which the sentence counts them.
QString Format(const char* key, const char* english, const std::vector<std::string>& details) {
    return QString::fromStdString(FormatText(LookupText(key, english), details));
}

}  // namespace

// Builds the box in two steps: the summary and issue count become the message text, then any
// issues go into a list that is measured and set into the message box's own grid. The icon is
// chosen from the same report: 10 rows imported and 2 skipped gives a warning, 10 and 0 an
// information box.
ReportDialog::ReportDialog(const ImportReport& report, const QString& caption, QWidget* parent)
    : QMessageBox(report.skipped > 0 || report.imported == 0 ? QMessageBox::Warning
                                                             : QMessageBox::Information,
                  caption, QString(), QMessageBox::NoButton, parent) {
    setObjectName(QStringLiteral("tavrikReport"));
    addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);

    QString text = QString::fromStdString(report.Summary());
    const int count = report.IssueCount();
    if (count > 0) {
        // With 250 issues of which 100 are kept in report.issues, the text says 250 issues, the
        // first 100 listed.
        const std::vector<std::string> numbers = {std::to_string(count),
                                                  std::to_string(report.issues.size())};
        text += QLatin1Char('\n') +
                (report.unlisted > 0 ? Format("IDS_CSV_ISSUES_LISTED",
                                              "%1 issues, the first %2 listed below:", numbers)
                 : count == 1 ? Format("IDS_CSV_ISSUES_ONE", "1 issue, listed below:", numbers)
                              : Format("IDS_CSV_ISSUES", "%1 issues, listed below:", numbers));
    }
    setText(text);
    // The default format lets Qt guess, and a text that looks like HTML would then be shown as
    // markup.
    setTextFormat(Qt::PlainText);
    if (count == 0) {
        return;
    }

    QStringList lines;
    for (const std::string& line : report.IssueLines()) {
        lines << QString::fromStdString(line);
    }
    // This closing line joins the others before they are measured, so it counts towards the width
    // and height below.
    if (report.unlisted > 0) {
        const std::vector<std::string> more = {std::to_string(report.unlisted)};
        lines << (report.unlisted == 1
                      ? Format("IDS_CSV_UNLISTED_ONE", "... and 1 more issue not listed", more)
                      : Format("IDS_CSV_UNLISTED", "... and %1 more issues not listed", more));
    }
    m_list = new QPlainTextEdit(this);
    m_list->setObjectName(QStringLiteral("tavrikReportIssues"));
    m_list->setReadOnly(true);
    m_list->setAccessibleName(Text("IDS_CSV_ISSUES_NAME", "Issues"));
    // Without wrapping, one issue is one line on screen, which the height worked out from the line
    // count relies on.
    m_list->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_list->setPlainText(lines.join(QLatin1Char('\n')));

    // Sized to its text, so that a short report shows every line with no scroll bar in the
    // way; a share of the screen at most, where the scroll bars take their own room rather
    // than cover a line.
    const QRect screen =
        (parent != nullptr ? parent->screen() : this->screen())->availableGeometry();
    const QFontMetrics metrics(m_list->font());
    int widest = 0;
    for (const QString& line : lines) {
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    // Frame and document margin lie on both sides: a frame of 1 and a margin of 4 give 2 * (1 + 4)
    // = 10 pixels.
    const int margins = 2 * (m_list->frameWidth() +
                             static_cast<int>(std::ceil(m_list->document()->documentMargin())));
    const int shown = static_cast<int>(std::min<qsizetype>(lines.size(), kVisibleLines));
    // A line's cursor is drawn past its last character.
    const int textWidth = widest + margins + m_list->cursorWidth() + 1;
    const int textHeight = metrics.lineSpacing() * shown + margins;
    const int maxWidth = screen.width() * 3 / 5;
    const int maxHeight = screen.height() / 2;
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_list);
    // Decided before the width, because a vertical bar takes room from the lines and can itself
    // push the width past maxWidth. Twenty lines scroll on any screen, ten only where half the
    // screen is too low for them.
    const bool scrollsDown = lines.size() > kVisibleLines || textHeight > maxHeight;
    int width = textWidth + (scrollsDown ? scrollBar : 0);
    const bool scrollsAcross = width > maxWidth;
    int height = textHeight + (scrollsAcross ? scrollBar : 0);
    width = std::clamp(width, metrics.averageCharWidth() * 40, maxWidth);
    height = std::min(height, maxHeight);
    m_list->setMinimumSize(width, height);
    // Fixed policies rather than bars as needed, so that the bars shown are those whose room was
    // added above.
    m_list->setHorizontalScrollBarPolicy(scrollsAcross ? Qt::ScrollBarAlwaysOn
                                                       : Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(scrollsDown ? Qt::ScrollBarAlwaysOn
                                                   : Qt::ScrollBarAlwaysOff);

    // Under the text, above the buttons, across the whole width.
    auto* grid = qobject_cast<QGridLayout*>(layout());
    // QMessageBox has no call for inserting a widget, so its inner grid and button box are looked
    // up by type.
    auto* buttons = findChild<QDialogButtonBox*>();
    if (grid == nullptr || buttons == nullptr) {
        return;
    }
    const int index = grid->indexOf(buttons);
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    // Read before the buttons are removed, as their index means nothing afterwards. With the
    // buttons in row 2, the list takes row 2 and they move to row 3.
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    grid->removeWidget(buttons);
    grid->addWidget(m_list, row, 0, 1, grid->columnCount());
    grid->addWidget(buttons, row + 1, column, rowSpan, columnSpan);
}

}  // namespace tavrik::gui

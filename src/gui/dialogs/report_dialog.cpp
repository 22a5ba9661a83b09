/*
 * Builds the message box that reports an import. The constructor does the work in one pass: it
 * picks the icon, writes the summary, and only if there are issues creates a read-only list,
 * bounds its size by the screen and inserts it into the layout QMessageBox has made.
 */
#include "dialogs/report_dialog.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QPlainTextEdit>
#include <QScreen>

#include "common/message_box.h"
#include "exchange/channel_csv.h"
#include "i18n/language.h"

namespace tavrik::gui {
namespace {

// Lines the list shows before it scrolls.
constexpr int kVisibleLines = 16;

QString Format(const char* key, const char* english, const std::vector<std::string>& details) {
    return QString::fromStdString(FormatText(LookupText(key, english), details));
}

}  // namespace

// Nothing imported counts as a warning even when no row was skipped, as with an empty file; 50
// rows imported and 2 skipped warn as well.
ReportDialog::ReportDialog(const ImportReport& report, const QString& caption, QWidget* parent)
    : QMessageBox(report.skipped > 0 || report.imported == 0 ? QMessageBox::Warning
                                                             : QMessageBox::Information,
                  caption, QString(), QMessageBox::NoButton, parent) {
    setObjectName(QStringLiteral("tavrikReport"));
    addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);

    QString text = QString::fromStdString(report.Summary());
    const int count = report.IssueCount();
    if (count > 0) {
        // The first number fills %1 and the second %2. A count of 1200 with 1000 issues kept reads
        // "1200 issues, the first 1000 listed below:".
        const std::vector<std::string> numbers = {std::to_string(count),
                                                  std::to_string(report.issues.size())};
        text +=
            QLatin1Char('\n') +
            (report.unlisted > 0
                 ? Format("IDS_CSV_ISSUES_LISTED", "%1 issues, the first %2 listed below:", numbers)
                 : Format("IDS_CSV_ISSUES", "%1 issues, listed below:", numbers));
    }
    setText(text);
    // Plain text keeps QMessageBox from taking characters such as < in the summary for markup.
    setTextFormat(Qt::PlainText);
    if (count == 0) {
        // m_list stays null here, which is how IssueList tells that there are no issues.
        return;
    }

    QStringList lines;
    for (const std::string& line : report.IssueLines()) {
        lines << QString::fromStdString(line);
    }
    if (report.unlisted > 0) {
        lines << Format("IDS_CSV_UNLISTED", "... and %1 more issues not listed",
                        {std::to_string(report.unlisted)});
    }
    m_list = new QPlainTextEdit(this);
    m_list->setObjectName(QStringLiteral("tavrikReportIssues"));
    m_list->setReadOnly(true);
    m_list->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_list->setPlainText(lines.join(QLatin1Char('\n')));

    // The box sizes itself to its contents: the list's minimum size is what bounds it, a
    // share of the screen at most.
    const QRect screen =
        (parent != nullptr ? parent->screen() : this->screen())->availableGeometry();
    const QFontMetrics metrics(m_list->font());
    // The closing line about unlisted issues counts too. Three lines get the height of four plus
    // 12 pixels; 40 lines are held to 16 and get that of 17, and the rest scrolls.
    const int shown = static_cast<int>(std::min<qsizetype>(lines.size(), kVisibleLines));
    m_list->setMinimumSize(std::min(metrics.averageCharWidth() * 72, screen.width() * 3 / 5),
                           std::min(metrics.lineSpacing() * (shown + 1) + 12, screen.height() / 2));

    // Under the text, above the buttons, across the whole width.
    auto* grid = qobject_cast<QGridLayout*>(layout());
    auto* buttons = findChild<QDialogButtonBox*>();
    if (grid == nullptr || buttons == nullptr) {
        return;
    }
    const int index = grid->indexOf(buttons);
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    // The position must be read before the buttons are removed, because the layout forgets it
    // then. Buttons in row 2 move to row 3 and the list takes row 2.
    grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
    grid->removeWidget(buttons);
    grid->addWidget(m_list, row, 0, 1, grid->columnCount());
    grid->addWidget(buttons, row + 1, column, rowSpan, columnSpan);
}

}  // namespace tavrik::gui

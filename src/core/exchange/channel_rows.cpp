// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/channel_rows.h"

#include <algorithm>

#include "exchange/channel_csv.h"
#include "image/codecs.h"
#include "image/radio_image.h"
#include "util/text.h"

namespace tavrik {
namespace {

// Edits whole channel records in place in the image bytes and turns tab-separated clipboard text
// into CSV. Row edits check their channel numbers before touching a byte, then swap, rotate or
// empty records, and afterwards correct the priority channel with the same renumbering the records
// went through. Inserting is built from a move of the last channel followed by emptying it. The
// clipboard part first decides whether the text is CSV already, and only otherwise rewrites it
// cell by cell.
bool IsChannel(int n) {
    return n >= 1 && n <= kChannelCount;
}

// MoveChannel also calls this with the number after its last channel, to get the end of a byte
// range that is not itself read.
uint8_t* RecordAt(RadioImage& image, int channel) {
    return image.MutableBytes().data() + RecordOffset(channel);
}

// Renumbers the priority channel through the move that just happened; 0 (off, or a byte the
// radio would not take as a channel) stays as it is.
template <typename Renumber>
void FollowPriority(RadioImage& image, Renumber renumber) {
    const int priority = image.GetPriorityChannel();
    if (priority != 0) {
        const int now = renumber(priority);
        if (now != priority) {
            image.SetPriorityChannel(now);
        }
    }
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // The casts keep bytes above 127 from reaching std::tolower as negative values, for which
        // its behaviour is undefined.
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// The first line the CSV reader would look at: not blank, not a '#' comment.
std::string_view FirstDataLine(std::string_view text) {
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    if (text.substr(0, kBom.size()) == kBom) {
        text.remove_prefix(kBom.size());
    }
    while (!text.empty()) {
        const size_t eol = text.find_first_of("\r\n");
        const std::string_view line = text.substr(0, eol);
        const std::string_view trimmed = Trim(line);
        if (!trimmed.empty() && trimmed.front() != '#') {
            return line;
        }
        if (eol == std::string_view::npos) {
            break;
        }
        // Only one character is dropped, so a CR LF pair yields an extra empty line, which the
        // loop skips like any blank one.
        text.remove_prefix(eol + 1);
    }
    return {};
}

// Looks for a cell named Frequency between commas. A tab-separated header such as Location, Name,
// Frequency has no comma, so it is a single long cell and does not match.
bool IsCommaHeader(std::string_view line) {
    while (true) {
        const size_t comma = line.find(',');
        std::string_view cell = Trim(line.substr(0, comma));
        if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"') {
            cell = cell.substr(1, cell.size() - 2);
        }
        if (EqualNoCase(cell, "Frequency")) {
            // As the last cell, Frequency counts only when no tab is left in the rest of the line.
            return comma != std::string_view::npos || line.find('\t') == std::string_view::npos;
        }
        if (comma == std::string_view::npos) {
            return false;
        }
        line.remove_prefix(comma + 1);
    }
}

void AppendCsvCell(std::string* out, const std::string& cell) {
    // Line breaks need no test here, because ClipboardTextToCsv ends a cell at each one outside
    // quotes. A cell 5" becomes "5""".
    if (cell.find_first_of(",\"") == std::string::npos) {
        *out += cell;
        return;
    }
    *out += '"';
    for (char c : cell) {
        *out += c;
        if (c == '"') {
            *out += '"';
        }
    }
    *out += '"';
}

}  // namespace

bool SwapChannels(RadioImage& image, int a, int b) {
    if (!IsChannel(a) || !IsChannel(b)) {
        return false;
    }
    if (a != b) {
        std::swap_ranges(RecordAt(image, a), RecordAt(image, a) + kRecordSize, RecordAt(image, b));
        FollowPriority(image, [a, b](int p) { return p == a ? b : p == b ? a : p; });
    }
    return true;
}

bool MoveChannel(RadioImage& image, int from, int to) {
    if (!IsChannel(from) || !IsChannel(to)) {
        return false;
    }
    if (from < to) {
        // Rotating left by one record relies on the records lying back to back. Moving 3 to 6 puts
        // old 4, 5, 6 at 3, 4, 5, so a priority of 5 becomes 4.
        std::rotate(RecordAt(image, from), RecordAt(image, from + 1), RecordAt(image, to + 1));
        FollowPriority(image, [from, to](int p) {
            return p == from ? to : (p > from && p <= to) ? p - 1 : p;
        });
    } else if (from > to) {
        // The mirror case: moving 6 to 3 shifts old 3, 4, 5 to 4, 5, 6, and a priority of 4
        // becomes 5.
        std::rotate(RecordAt(image, to), RecordAt(image, from), RecordAt(image, from + 1));
        FollowPriority(image, [from, to](int p) {
            return p == from ? to : (p >= to && p < from) ? p + 1 : p;
        });
    }
    return true;
}

bool InsertEmptyChannel(RadioImage& image, int at) {
    if (!IsChannel(at) || !image.IsRxEmpty(kChannelCount)) {
        return false;
    }
    // The empty last channel comes up to `at`; it may still carry old tone or name bytes
    // behind its empty frequency, so it is emptied the way the table empties a channel.
    MoveChannel(image, kChannelCount, at);
    EmptyChannel(image, at);
    // A priority that named `at` before the move has already gone on to at + 1. Equality here
    // means it named the last channel, the empty one just brought up.
    if (image.GetPriorityChannel() == at) {
        image.SetPriorityChannel(0);
    }
    return true;
}

bool DeleteChannel(RadioImage& image, int channel) {
    if (!IsChannel(channel)) {
        return false;
    }
    EmptyChannel(image, channel);
    if (image.GetPriorityChannel() == channel) {
        image.SetPriorityChannel(0);
    }
    return true;
}

std::string ClipboardTextToCsv(std::string_view text) {
    if (text.find('\t') == std::string_view::npos || IsCommaHeader(FirstDataLine(text))) {
        return std::string(text);
    }
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    std::string cell;
    bool atCellStart = true;
    bool inQuotedCell = false;  // a cell the spreadsheet quoted: copied as it is
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Tabs and line breaks inside a quoted cell belong to its text, so they must not end the
        // cell or turn into commas.
        if (inQuotedCell) {
            out += c;
            if (c == '"') {
                // A doubled quote stands for one quote in the text. Both are copied and skipped
                // together, or the second would be taken for the closing one.
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    out += '"';
                    ++i;
                } else {
                    inQuotedCell = false;
                }
            }
            continue;
        }
        if (atCellStart && c == '"') {
            out += c;
            inQuotedCell = true;
            atCellStart = false;
            continue;
        }
        if (c == '\t' || c == '\r' || c == '\n') {
            // After a quoted cell this adds nothing, since its text went straight to out and cell
            // is still empty.
            AppendCsvCell(&out, cell);
            cell.clear();
            out += c == '\t' ? ',' : c;
            atCellStart = true;
            continue;
        }
        cell += c;
        atCellStart = false;
    }
    // The last cell may have no tab or line break after it to flush it.
    AppendCsvCell(&out, cell);
    return out;
}

}  // namespace tavrik

// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/csv_reader.h"

#include <algorithm>
#include <array>

#include "exchange/csv_text.h"
#include "util/text.h"

namespace tavrik::csv {
namespace {

// Splits CSV text into records and works out which separator and decimal mark the text uses.
// SplitRecords goes through the text from line start to line start, drops blank and '#' lines, and
// lets one RecordReader read each record; the reader's pos and line carry over from one record to
// the next. A line is tested for skipping only where a record would start, so a '#' line inside a
// quoted cell stays part of that cell. DetectDialect splits the first few records with one
// candidate separator after another and compares the results.
bool IsSkippedLine(std::string_view physical) {
    const std::string_view t = Trim(physical);
    return t.empty() || t.front() == '#';
}

bool AllCellsEmpty(const CsvRecord& r) {
    for (const CsvCell& c : r.cells) {
        // A quoted empty cell counts as content: a row holding just "" is kept, while one of bare
        // separators is dropped.
        if (c.quoted || !c.text.empty()) {
            return false;
        }
    }
    return true;
}

// Reads one record from text[i], which starts a line that is not skipped; leaves i at the
// start of the next line.
class RecordReader {
  public:
    RecordReader(std::string_view text, char separator) : m_text(text), m_separator(separator) {}

    size_t pos = 0;
    int line = 1;

    void SkipLineEnd() {
        // CRLF is one line end and moves two characters, a lone CR or LF one. pos must stand on a
        // line end, since m_text[pos] is read without a bounds check.
        pos += (m_text[pos] == '\r' && pos + 1 < m_text.size() && m_text[pos + 1] == '\n') ? 2 : 1;
        ++line;
    }

    CsvRecord Read() {
        CsvRecord rec;
        rec.line = line;
        const size_t n = m_text.size();
        for (;;) {
            // The end of the text closes the last cell as a line end does, so a final "a," still
            // gives two cells, the second one empty.
            if (pos >= n) {
                if (m_quoted && !m_closed) {
                    rec.problem = Message("IDS_CSV_OPEN_QUOTE",
                                          "a quoted cell is not closed before the end of the text");
                }
                FinishCell(rec);
                return rec;
            }
            const char c = m_text[pos];
            // This test must come before those for separators and line ends, because inside quotes
            // both are part of the cell.
            if (m_quoted && !m_closed) {
                InsideQuotes(c);
                continue;
            }
            if (c == m_separator) {
                FinishCell(rec);
                ++pos;
                continue;
            }
            if (c == '\r' || c == '\n') {
                FinishCell(rec);
                SkipLineEnd();
                return rec;
            }
            // A quote opens a quoted cell only when nothing but blanks stands before it, and
            // clear() drops those blanks. In a"b the quote is an ordinary character.
            if (c == '"' && !m_quoted && Trim(m_cell).empty()) {
                m_quoted = true;
                m_cell.clear();
            } else if (m_closed) {
                // Only the first problem is kept. Reading goes on to the line end, so the next
                // record still starts in the right place.
                if (!IsBlank(c) && !rec.problem) {
                    rec.problem = Message("IDS_CSV_AFTER_QUOTE",
                                          "characters follow the closing quote of a cell");
                }
            } else {
                m_cell += c;
            }
            ++pos;
        }
    }

  private:
    void InsideQuotes(char c) {
        if (c == '"') {
            // A doubled quote stands for one quote character: "a""b" is read as a"b.
            if (pos + 1 < m_text.size() && m_text[pos + 1] == '"') {
                m_cell += '"';
                pos += 2;
            } else {
                m_closed = true;
                ++pos;
            }
        } else if (c == '\r' || c == '\n') {
            // CR, LF and CRLF all become a single '\n' in the cell, and SkipLineEnd still counts
            // the line, so later records keep their true physical line number.
            m_cell += '\n';
            SkipLineEnd();
        } else {
            m_cell += c;
            ++pos;
        }
    }

    void FinishCell(CsvRecord& rec) {
        rec.cells.push_back({m_quoted ? m_cell : std::string(Trim(m_cell)), m_quoted});
        m_cell.clear();
        m_quoted = m_closed = false;
    }

    std::string_view m_text;
    char m_separator;
    std::string m_cell;
    bool m_quoted = false;  // the cell began with a quote
    bool m_closed = false;  // and its closing quote has been seen
};

// The fewest cells a record of the first ones has: a separator that splits the header but
// not the rows is not the text's.
size_t FewestCells(const std::vector<CsvRecord>& records) {
    size_t fewest = SIZE_MAX;
    for (const CsvRecord& r : records) {
        fewest = std::min(fewest, r.cells.size());
    }
    // With no records the loop would leave SIZE_MAX, which would beat every real count in
    // DetectDialect.
    return records.empty() ? 0 : fewest;
}

// Where the receive frequency stands: the header's Frequency column, or the third cell of
// a list without a header, as in the standard order.
size_t FrequencyCell(const std::vector<CsvRecord>& records, bool header) {
    if (header) {
        const std::vector<CsvCell>& cells = records.front().cells;
        for (size_t at = 0; at < cells.size(); ++at) {
            if (EqualNoCase(Trim(cells[at].text), "Frequency")) {
                return at;
            }
        }
    }
    // Reached only without a header, since IsHeader makes the same test as the loop above.
    return 2;
}

}  // namespace

std::vector<CsvRecord> SplitRecords(std::string_view text, char separator, size_t maxRecords) {
    std::vector<CsvRecord> records;
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    RecordReader reader(text, separator);
    // The byte order mark is stepped over before the first line is examined; otherwise it would
    // stick to the first cell and hide a leading '#'.
    reader.pos = text.substr(0, kBom.size()) == kBom ? kBom.size() : 0;
    const size_t n = text.size();
    // Only records that are kept count towards maxRecords; skipped lines and rows of empty cells
    // do not.
    while (reader.pos < n && records.size() < maxRecords) {
        size_t eol = text.find_first_of("\r\n", reader.pos);
        if (eol == std::string_view::npos) {
            eol = n;
        }
        if (IsSkippedLine(text.substr(reader.pos, eol - reader.pos))) {
            reader.pos = eol;
            // At the end of the text there is no line end left for SkipLineEnd to read.
            if (reader.pos < n) {
                reader.SkipLineEnd();
            }
            continue;
        }
        CsvRecord rec = reader.Read();
        if (!AllCellsEmpty(rec) || rec.problem) {
            records.push_back(std::move(rec));
        }
    }
    return records;
}

bool IsHeader(const CsvRecord& r) {
    for (const CsvCell& c : r.cells) {
        if (EqualNoCase(Trim(c.text), "Frequency")) {
            return true;
        }
    }
    return false;
}

CsvDialect DetectDialect(std::string_view text) {
    // A header and a few rows tell; the rest of a long file is not read twice.
    constexpr size_t kLooked = 6;
    constexpr std::array<char, 3> kSeparators = {',', ';', '\t'};
    CsvDialect dialect;
    std::vector<CsvRecord> chosen;
    bool header = false;
    // Starting from 1 rules out a separator that splits nothing, and the strict comparison below
    // lets the earlier separator win a tie.
    size_t mostCells = 1;
    for (const char separator : kSeparators) {
        std::vector<CsvRecord> records = SplitRecords(text, separator, kLooked);
        // A header settles the matter whatever the cell counts are. "Location;Name;Frequency" is
        // one cell when split at commas and so no header, but it is one when split at semicolons.
        if (!records.empty() && IsHeader(records.front())) {
            dialect.separator = separator;
            chosen = std::move(records);
            header = true;
            break;
        }
        if (FewestCells(records) > mostCells) {
            mostCells = FewestCells(records);
            dialect.separator = separator;
            chosen = std::move(records);
        }
    }
    // The comma is also the default when no separator splits the rows. Past this point, chosen
    // holds the records split with dialect.separator.
    if (dialect.separator == ',') {
        return dialect;
    }
    const size_t at = FrequencyCell(chosen, header);
    for (size_t i = header ? 1 : 0; i < chosen.size(); ++i) {
        const std::vector<CsvCell>& cells = chosen[i].cells;
        if (at < cells.size() && cells[at].text.find(',') != std::string::npos) {
            dialect.decimalComma = true;
        }
    }
    return dialect;
}

}  // namespace tavrik::csv

#include "exchange/channel_csv.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

#include "i18n/language.h"
#include "image/channel_rules.h"
#include "image/codecs.h"
#include "image/tavrik_doc.h"
#include "util/file_io.h"
#include "util/text.h"

namespace tavrik {
namespace {

// ---- Columns

enum Column {
    kLocation,
    kName,
    kFrequency,
    kDuplex,
    kOffset,
    kTone,
    kRToneFreq,
    kCToneFreq,
    kDtcsCode,
    kDtcsPolarity,
    kRxDtcsCode,
    kCrossMode,
    kMode,
    kTStep,
    kSkip,
    kPower,
    kComment,
    kUrCall,
    kRpt1Call,
    kRpt2Call,
    kDvCode,
    kColumnCount
};

constexpr std::array<std::string_view, kColumnCount> kColumnNames = {
    "Location",  "Name",     "Frequency",    "Duplex",     "Offset",    "Tone",     "rToneFreq",
    "cToneFreq", "DtcsCode", "DtcsPolarity", "RxDtcsCode", "CrossMode", "Mode",     "TStep",
    "Skip",      "Power",    "Comment",      "URCALL",     "RPT1CALL",  "RPT2CALL", "DVCODE"};

constexpr std::string_view kHeaderLine =
    "Location,Name,Frequency,Duplex,Offset,Tone,rToneFreq,cToneFreq,DtcsCode,DtcsPolarity,"
    "RxDtcsCode,CrossMode,Mode,TStep,Skip,Power,Comment,URCALL,RPT1CALL,RPT2CALL,DVCODE";

// What the format puts in tone cells that the row's tone mode does not use.
constexpr std::string_view kFillerTone = "88.5";
constexpr std::string_view kFillerDcs = "023";
constexpr std::string_view kFillerPolarity = "NN";
constexpr std::string_view kFillerCross = "Tone->Tone";

constexpr int kFirstDcsCode = 1 + kCtcssCount;                 // 51
constexpr int kFirstInvertedCode = kFirstDcsCode + kDcsCount;  // 155

constexpr int64_t k1000MHzInHz = 1000000000;
constexpr int32_t k200MHz = 20000000;  // in 10 Hz units

// ---- Small text helpers

char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string UpperCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        c = Upper(c);
    }
    return out;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (Upper(a[i]) != Upper(b[i])) {
            return false;
        }
    }
    return true;
}

// Drops a unit written after a number ("146.52 MHz", "5.0W").
std::string_view StripSuffixNoCase(std::string_view s, std::string_view suffix) {
    if (s.size() >= suffix.size() && EqualNoCase(s.substr(s.size() - suffix.size()), suffix)) {
        return Trim(s.substr(0, s.size() - suffix.size()));
    }
    return s;
}

// A cell's text as a message may show it: a control byte as \0 (NUL) or \xNN, and a
// backslash doubled, so that a NUL cannot end the report where the front end takes it as
// a C string, nor a line break in a quoted cell split one issue into two lines.
std::string Escaped(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (const char c : s) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0) {
            out += "\\0";
        } else if (byte < 0x20 || byte == 0x7F) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            out += hex;
        } else {
            if (c == '\\') {
                out += '\\';
            }
            out += c;
        }
    }
    return out;
}

// A cell as it stands in a message. A cell can hold a whole file's worth of text; the
// message shows its start.
std::string Quote(std::string_view s) {
    constexpr size_t kShown = 40;
    if (s.size() <= kShown) {
        return "\"" + Escaped(s) + "\"";
    }
    size_t cut = kShown;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) {
        --cut;  // not inside a UTF-8 sequence
    }
    return "\"" + Escaped(s.substr(0, cut)) + "...\"";
}

// A message of the import report: its key, its English and what fills it.
Error Message(const char* key, const char* english, std::vector<std::string> details = {}) {
    return Error(ErrorCode::BadContent, key, english, std::move(details));
}

// "%i.%06i": whole MHz and six decimals, from a count of 1 Hz units.
std::string FormatMHz(int64_t hz) {
    char buf[40];
    const char* sign = hz < 0 ? "-" : "";
    const int64_t magnitude = hz < 0 ? -hz : hz;
    std::snprintf(buf, sizeof buf, "%s%lld.%06lld", sign,
                  static_cast<long long>(magnitude / 1000000),
                  static_cast<long long>(magnitude % 1000000));
    return buf;
}

// A plain decimal number ("146.52", "88.5", "5") scaled by 10^scale. Digits beyond the
// scale are cut off; *exact tells whether any of them was not zero.
bool ParseDecimal(std::string_view s, int scale, int64_t* value, bool* exact = nullptr) {
    int64_t v = 0;
    int intDigits = 0, fracDigits = 0;
    bool point = false, dropped = false;
    for (char c : s) {
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9') {
            return false;
        }
        if (!point) {
            // Leading zeros do not count towards the size limit.
            if (intDigits > 0 || c != '0') {
                ++intDigits;
            }
            if (intDigits > 12) {
                return false;
            }
            v = v * 10 + (c - '0');
        } else if (fracDigits < scale) {
            v = v * 10 + (c - '0');
            ++fracDigits;
        } else if (c != '0') {
            dropped = true;
        }
    }
    if (s.empty() || s == ".") {
        return false;
    }
    for (; fracDigits < scale; ++fracDigits) {
        v *= 10;
    }
    *value = v;
    if (exact) {
        *exact = !dropped;
    }
    return true;
}

// A frequency cell in MHz, as 1 Hz units.
bool ParseMHz(std::string_view cell, int64_t* hz) {
    return ParseDecimal(StripSuffixNoCase(Trim(cell), "MHz"), 6, hz);
}

// ---- Tones

enum class ToneKind { None, Ctcss, Dcs };

ToneKind KindOf(int code) {
    if (code <= 0) {
        return ToneKind::None;
    }
    return code < kFirstDcsCode ? ToneKind::Ctcss : ToneKind::Dcs;
}

int DcsIndex(int code) {
    return (code - kFirstDcsCode) % kDcsCount;
}
bool DcsInverted(int code) {
    return code >= kFirstInvertedCode;
}
char PolarityLetter(int code) {
    return KindOf(code) == ToneKind::Dcs && DcsInverted(code) ? 'R' : 'N';
}

std::string_view CtcssText(int code) {
    return CtcssTones()[code - 1];
}
std::string_view DcsText(int code) {
    return DcsCodes()[DcsIndex(code)];
}

// ToneCode 1..50 of a CTCSS cell, or 0 when the cell names none of the radio's tones.
int CtcssCodeOf(std::string_view cell) {
    int64_t tenths = 0;
    bool exact = false;
    if (!ParseDecimal(StripSuffixNoCase(Trim(cell), "Hz"), 1, &tenths, &exact) || !exact) {
        return 0;
    }
    for (int i = 0; i < kCtcssCount; ++i) {
        int64_t t = 0;
        ParseDecimal(CtcssTones()[i], 1, &t);
        if (t == tenths) {
            return 1 + i;
        }
    }
    return 0;
}

// ToneCode 51..258 of a DCS cell and its polarity letter, or 0.
int DcsCodeOf(std::string_view cell, char polarity) {
    cell = Trim(cell);
    int64_t number = 0;
    if (cell.empty() || cell.size() > 3 || cell.find('.') != std::string_view::npos ||
        !ParseDecimal(cell, 0, &number)) {
        return 0;
    }
    for (int i = 0; i < kDcsCount; ++i) {
        int64_t c = 0;
        ParseDecimal(DcsCodes()[i], 0, &c);
        if (c == number) {
            return kFirstDcsCode + i + (polarity == 'R' ? kDcsCount : 0);
        }
    }
    return 0;
}

// ---- CSV reading

struct CsvCell {
    std::string text;  // unquoted cells without surrounding blanks, quoted ones verbatim
    bool quoted = false;
};

struct CsvRecord {
    int line = 0;  // physical line where the record begins
    std::vector<CsvCell> cells;
    std::optional<Error> problem;  // malformed quoting
};

bool IsSkippedLine(std::string_view physical) {
    const std::string_view t = Trim(physical);
    return t.empty() || t.front() == '#';
}

bool AllCellsEmpty(const CsvRecord& r) {
    for (const CsvCell& c : r.cells) {
        if (c.quoted || !c.text.empty()) {
            return false;
        }
    }
    return true;
}

// RFC 4180 records, tolerant of what hand-edited and spreadsheet files contain: a byte
// order mark, LF, CRLF or CR line ends, blank and '#' comment lines, rows of empty cells,
// and blanks around cells.
std::vector<CsvRecord> SplitRecords(std::string_view text) {
    std::vector<CsvRecord> records;
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    size_t i = text.substr(0, kBom.size()) == kBom ? kBom.size() : 0;
    const size_t n = text.size();
    int line = 1;

    auto skipLineEnd = [&](size_t& k) {
        k += (text[k] == '\r' && k + 1 < n && text[k + 1] == '\n') ? 2 : 1;
        ++line;
    };

    while (i < n) {
        size_t eol = text.find_first_of("\r\n", i);
        if (eol == std::string_view::npos) {
            eol = n;
        }
        if (IsSkippedLine(text.substr(i, eol - i))) {
            i = eol;
            if (i < n) {
                skipLineEnd(i);
            }
            continue;
        }

        CsvRecord rec;
        rec.line = line;
        std::string cur;
        bool quoted = false;  // the cell began with a quote
        bool closed = false;  // and its closing quote has been seen
        auto finishCell = [&] {
            rec.cells.push_back({quoted ? cur : std::string(Trim(cur)), quoted});
            cur.clear();
            quoted = closed = false;
        };
        for (;;) {
            if (i >= n) {
                if (quoted && !closed) {
                    rec.problem = Message("IDS_CSV_OPEN_QUOTE",
                                          "a quoted cell is not closed before the end of the text");
                }
                finishCell();
                break;
            }
            const char c = text[i];
            if (quoted && !closed) {
                if (c == '"') {
                    if (i + 1 < n && text[i + 1] == '"') {
                        cur += '"';
                        i += 2;
                    } else {
                        closed = true;
                        ++i;
                    }
                } else if (c == '\r' || c == '\n') {
                    cur += '\n';
                    skipLineEnd(i);
                } else {
                    cur += c;
                    ++i;
                }
                continue;
            }
            if (c == ',') {
                finishCell();
                ++i;
                continue;
            }
            if (c == '\r' || c == '\n') {
                finishCell();
                skipLineEnd(i);
                break;
            }
            if (c == '"' && !quoted && Trim(cur).empty()) {
                quoted = true;
                cur.clear();
                ++i;
                continue;
            }
            if (closed) {
                if (!IsBlank(c) && !rec.problem) {
                    rec.problem = Message("IDS_CSV_AFTER_QUOTE",
                                          "characters follow the closing quote of a cell");
                }
                ++i;
                continue;
            }
            cur += c;
            ++i;
        }
        if (!AllCellsEmpty(rec) || rec.problem) {
            records.push_back(std::move(rec));
        }
    }
    return records;
}

// ---- Rows

struct ColumnMap {
    std::array<int, kColumnCount> index;  // cell position of each known column, or -1
    size_t width = 0;                     // cells a row must have

    const std::string& Cell(const CsvRecord& r, Column c) const {
        static const std::string empty;
        const int at = index[c];
        return at >= 0 && static_cast<size_t>(at) < r.cells.size() ? r.cells[at].text : empty;
    }
    bool Has(Column c) const { return index[c] >= 0; }
};

bool IsHeader(const CsvRecord& r) {
    for (const CsvCell& c : r.cells) {
        if (EqualNoCase(Trim(c.text), "Frequency")) {
            return true;
        }
    }
    return false;
}

ColumnMap MapColumns(const CsvRecord* header) {
    ColumnMap map;
    map.index.fill(-1);
    if (!header) {
        for (int c = 0; c < kColumnCount; ++c) {
            map.index[c] = c;
        }
        map.width = kColumnCount;
        return map;
    }
    map.width = header->cells.size();
    for (size_t at = 0; at < header->cells.size(); ++at) {
        const std::string_view name = Trim(header->cells[at].text);
        for (int c = 0; c < kColumnCount; ++c) {
            if (map.index[c] < 0 && EqualNoCase(name, kColumnNames[c])) {
                map.index[c] = static_cast<int>(at);
            }
        }
    }
    return map;
}

bool InBandGap(const Limits& l, int32_t tenHz) {
    // The same condition as the snapping rule's, which would move such a frequency to the
    // lower limit: a different channel altogether.
    return l.low < k200MHz && l.high >= k200MHz && tenHz > l.gapLow && tenHz < l.gapHigh;
}

// Why a frequency cannot be stored, or nothing when it can.
std::optional<Error> RangeProblem(const RadioImage& doc, bool transmit, int64_t hz) {
    const std::string given = FormatMHz(hz);
    if (hz < 0 || hz >= k1000MHzInHz ||
        doc.CheckFrequency(FormatFrequency(static_cast<int32_t>(hz / 10))) != 0) {
        const std::vector<std::string> details = {given, doc.GetLimitText(0), doc.GetLimitText(1)};
        return transmit ? Message("IDS_CSV_TX_RANGE",
                                  "transmit frequency %1 MHz is outside the radio's range %2 to "
                                  "%3 MHz",
                                  details)
                        : Message("IDS_CSV_RX_RANGE",
                                  "receive frequency %1 MHz is outside the radio's range %2 to "
                                  "%3 MHz",
                                  details);
    }
    const Limits limits = doc.GetLimits();
    if (InBandGap(limits, static_cast<int32_t>(hz / 10))) {
        const std::vector<std::string> details = {given, FormatFrequency(limits.gapLow),
                                                  FormatFrequency(limits.gapHigh)};
        return transmit ? Message("IDS_CSV_TX_GAP",
                                  "transmit frequency %1 MHz lies between the radio's bands (%2 "
                                  "to %3 MHz)",
                                  details)
                        : Message("IDS_CSV_RX_GAP",
                                  "receive frequency %1 MHz lies between the radio's bands (%2 "
                                  "to %3 MHz)",
                                  details);
    }
    return std::nullopt;
}

// Note for a frequency that the snapping rule moves.
void NoteSnap(bool transmit, int64_t givenHz, int32_t storedTenHz, std::vector<Error>* notes) {
    if (givenHz == int64_t{storedTenHz} * 10) {
        return;
    }
    const std::vector<std::string> details = {FormatMHz(givenHz), FormatFrequency(storedTenHz)};
    notes->push_back(
        transmit ? Message("IDS_CSV_TX_SNAP",
                           "transmit frequency %1 MHz stored as %2 MHz (the radio's channel "
                           "raster)",
                           details)
                 : Message("IDS_CSV_RX_SNAP",
                           "receive frequency %1 MHz stored as %2 MHz (the radio's channel "
                           "raster)",
                           details));
}

struct Tones {
    int tx = 0;
    int rx = 0;
};

// The tone cells of a row by its Tone and CrossMode cells; the other cells are fillers.
std::optional<Tones> ParseTones(const ColumnMap& m, const CsvRecord& r, Error* error) {
    const std::string_view mode = Trim(m.Cell(r, kTone));
    // Looked at only when a DCS code is used: in other rows the cell is a filler.
    std::string polarity = UpperCase(Trim(m.Cell(r, kDtcsPolarity)));
    if (polarity.empty()) {
        polarity = kFillerPolarity;
    }
    const bool polarityOk = polarity.size() == 2 && (polarity[0] == 'N' || polarity[0] == 'R') &&
                            (polarity[1] == 'N' || polarity[1] == 'R');

    auto ctcss = [&](Column c, int* code) {
        *code = CtcssCodeOf(m.Cell(r, c));
        if (*code == 0) {
            *error = Message("IDS_CSV_BAD_CTCSS", "%1 %2 is not one of the radio's CTCSS tones",
                             {std::string(kColumnNames[c]), Quote(m.Cell(r, c))});
        }
        return *code != 0;
    };
    auto dcs = [&](Column c, int side, int* code) {
        if (!polarityOk) {
            *error = Message("IDS_CSV_BAD_POLARITY", "DtcsPolarity %1 is not one of NN, NR, RN, RR",
                             {Quote(m.Cell(r, kDtcsPolarity))});
            return false;
        }
        *code = DcsCodeOf(m.Cell(r, c), polarity[side]);
        if (*code == 0) {
            *error = Message("IDS_CSV_BAD_DCS", "%1 %2 is not one of the radio's DCS codes",
                             {std::string(kColumnNames[c]), Quote(m.Cell(r, c))});
        }
        return *code != 0;
    };

    Tones t;
    if (mode.empty()) {
        return t;
    }
    if (EqualNoCase(mode, "Tone")) {
        return ctcss(kRToneFreq, &t.tx) ? std::optional(t) : std::nullopt;
    }
    if (EqualNoCase(mode, "TSQL")) {
        if (!ctcss(kCToneFreq, &t.rx)) {
            return std::nullopt;
        }
        t.tx = t.rx;
        return t;
    }
    if (EqualNoCase(mode, "DTCS")) {
        if (!dcs(kDtcsCode, 0, &t.tx) || !dcs(kDtcsCode, 1, &t.rx)) {
            return std::nullopt;
        }
        return t;
    }
    if (!EqualNoCase(mode, "Cross")) {
        *error = Message("IDS_CSV_BAD_TONE",
                         "Tone %1 is not a tone mode this radio has (\"\", Tone, TSQL, DTCS or "
                         "Cross)",
                         {Quote(mode)});
        return std::nullopt;
    }

    // A file without the column, or a row with an empty cell, means what the format's
    // writers mean by it: their default.
    std::string_view cross = Trim(m.Cell(r, kCrossMode));
    if (cross.empty()) {
        cross = kFillerCross;
    }
    const size_t arrow = cross.find("->");
    const std::string_view txPart = arrow == std::string_view::npos ? "" : cross.substr(0, arrow);
    const std::string_view rxPart = arrow == std::string_view::npos ? "" : cross.substr(arrow + 2);
    auto side = [](std::string_view part) -> std::optional<ToneKind> {
        if (part.empty()) {
            return ToneKind::None;
        }
        if (EqualNoCase(part, "Tone")) {
            return ToneKind::Ctcss;
        }
        if (EqualNoCase(part, "DTCS")) {
            return ToneKind::Dcs;
        }
        return std::nullopt;
    };
    const auto txKind = side(Trim(txPart));
    const auto rxKind = side(Trim(rxPart));
    if (arrow == std::string_view::npos || !txKind || !rxKind ||
        (*txKind == ToneKind::None && *rxKind == ToneKind::None)) {
        *error = Message("IDS_CSV_BAD_CROSS", "CrossMode %1 is not a cross mode this radio has",
                         {Quote(cross)});
        return std::nullopt;
    }
    if (*txKind == ToneKind::Ctcss && !ctcss(kRToneFreq, &t.tx)) {
        return std::nullopt;
    }
    if (*txKind == ToneKind::Dcs && !dcs(kDtcsCode, 0, &t.tx)) {
        return std::nullopt;
    }
    if (*rxKind == ToneKind::Ctcss && !ctcss(kCToneFreq, &t.rx)) {
        return std::nullopt;
    }
    if (*rxKind == ToneKind::Dcs && !dcs(kRxDtcsCode, 1, &t.rx)) {
        return std::nullopt;
    }
    return t;
}

// Parses one data record. On success fills *ch and adds its notes; otherwise returns the
// reason the row is refused.
std::optional<Error> ParseRow(const ColumnMap& m, const CsvRecord& r, const RadioImage& doc,
                              CsvLocations locations, ParsedChannel* ch,
                              std::vector<Error>* notes) {
    if (r.problem) {
        return r.problem;
    }
    if (r.cells.size() != m.width) {
        return Message("IDS_CSV_CELL_COUNT", "the row has %1 cells where the header has %2",
                       {std::to_string(r.cells.size()), std::to_string(m.width)});
    }
    ch->line = r.line;

    const std::string& locationCell = m.Cell(r, kLocation);
    int64_t location = 0;
    const bool locationOk = locationCell.find('.') == std::string::npos &&
                            ParseDecimal(locationCell, 0, &location) && location >= 1 &&
                            location <= kChannelCount;
    if (locations == CsvLocations::Required) {
        if (locationCell.empty()) {
            return Message("IDS_CSV_NO_LOCATION", "no Location (a channel number 1 to 99)");
        }
        if (!locationOk) {
            return Message("IDS_CSV_BAD_LOCATION", "Location %1 is not a channel number 1 to 99",
                           {Quote(locationCell)});
        }
    }
    ch->location = locationOk ? static_cast<int>(location) : 0;

    // Receive frequency.
    const std::string& freqCell = m.Cell(r, kFrequency);
    int64_t rxHz = 0;
    if (Trim(freqCell).empty()) {
        return Message("IDS_CSV_NO_FREQUENCY", "no receive frequency");
    }
    if (!ParseMHz(freqCell, &rxHz)) {
        return Message("IDS_CSV_BAD_FREQUENCY", "Frequency %1 is not a frequency in MHz",
                       {Quote(freqCell)});
    }
    if (std::optional<Error> problem = RangeProblem(doc, false, rxHz)) {
        return problem;
    }

    // Transmit side.
    const std::string_view duplex = Trim(m.Cell(r, kDuplex));
    const std::string& offsetCell = m.Cell(r, kOffset);
    int64_t offsetHz = 0;
    const bool needsOffset = duplex == "-" || duplex == "+" || EqualNoCase(duplex, "split");
    if (needsOffset && !Trim(offsetCell).empty() && !ParseMHz(offsetCell, &offsetHz)) {
        return Message("IDS_CSV_BAD_OFFSET", "Offset %1 is not a frequency in MHz",
                       {Quote(offsetCell)});
    }
    int64_t txHz = rxHz;
    if (EqualNoCase(duplex, "off")) {
        ch->receiveOnly = true;
    } else if (duplex == "-") {
        txHz = rxHz - offsetHz;
    } else if (duplex == "+") {
        txHz = rxHz + offsetHz;
    } else if (EqualNoCase(duplex, "split")) {
        if (Trim(offsetCell).empty()) {
            return Message("IDS_CSV_SPLIT_NO_TX",
                           "Duplex split without a transmit frequency in Offset");
        }
        txHz = offsetHz;
    } else if (!duplex.empty()) {
        return Message("IDS_CSV_BAD_DUPLEX", "Duplex %1 is not one of \"\", -, +, split, off",
                       {Quote(duplex)});
    }
    if (!ch->receiveOnly && txHz != rxHz) {
        if (std::optional<Error> problem = RangeProblem(doc, true, txHz)) {
            return problem;
        }
    }

    // Tones.
    Error error;
    const std::optional<Tones> tones = ParseTones(m, r, &error);
    if (!tones) {
        return error;
    }

    // Bandwidth and power.
    const std::string_view mode = Trim(m.Cell(r, kMode));
    if (mode.empty() || EqualNoCase(mode, "FM")) {
        ch->wide = true;
    } else if (EqualNoCase(mode, "NFM")) {
        ch->wide = false;
    } else {
        return Message("IDS_CSV_BAD_MODE", "Mode %1 is not available on this radio (FM or NFM)",
                       {Quote(mode)});
    }
    const std::string_view power = Trim(m.Cell(r, kPower));
    int64_t deciwatts = 0;
    if (power.empty() || EqualNoCase(power, "High")) {
        ch->highPower = true;
    } else if (EqualNoCase(power, "Low")) {
        ch->highPower = false;
    } else if (ParseDecimal(StripSuffixNoCase(power, "W"), 1, &deciwatts)) {
        ch->highPower = deciwatts >= 25;  // 2.5 W and more is the high setting
    } else {
        return Message("IDS_CSV_BAD_POWER",
                       "Power %1 is not a power (a number of watts, High or Low)", {Quote(power)});
    }

    // Everything is valid: work out the stored values the way the channel editors do.
    const Limits limits = doc.GetLimits();
    ch->rxFreq = SnapFrequency(static_cast<int32_t>(rxHz / 10), limits);
    NoteSnap(false, rxHz, ch->rxFreq, notes);
    ch->rxTone = tones->rx;
    ch->txTone = tones->tx;
    if (ch->receiveOnly) {
        if (ch->txTone != 0) {
            notes->push_back(Message("IDS_CSV_TONE_DROPPED",
                                     "the transmit tone is dropped: the channel is receive-only"));
        }
        ch->txTone = 0;
        ch->direction = 1;
        ch->offset = ch->rxFreq;
    } else {
        const int32_t tx =
            txHz == rxHz ? ch->rxFreq : SnapFrequency(static_cast<int32_t>(txHz / 10), limits);
        if (txHz != rxHz) {
            NoteSnap(true, txHz, tx, notes);
        }
        ch->direction = ch->rxFreq > tx ? 1 : (ch->rxFreq < tx ? 2 : 0);
        ch->offset = ch->rxFreq > tx ? ch->rxFreq - tx : tx - ch->rxFreq;
    }

    const std::string& nameCell = m.Cell(r, kName);
    const NameBytes nameBytes = EncodeName(nameCell);
    ch->name = DecodeName(nameBytes.data());
    // Four characters is the radio's length; only a character it cannot show is worth a note.
    const std::string given = UpperCase(nameCell).substr(0, nameBytes.size());
    if (ch->name != given) {
        notes->push_back(Message("IDS_CSV_NAME_CHANGED",
                                 "name %1 stored as %2 (names hold A-Z, 0-9, '-' and space)",
                                 {Quote(nameCell), Quote(ch->name)}));
    }
    return std::nullopt;
}

// ---- Writing

void AppendCell(std::string* out, std::string_view cell) {
    const bool needsQuotes = cell.find_first_of(",\"\r\n") != std::string_view::npos ||
                             (!cell.empty() && (IsBlank(cell.front()) || IsBlank(cell.back())));
    if (!needsQuotes) {
        *out += cell;
        return;
    }
    *out += '"';
    for (char c : cell) {
        if (c == '"') {
            *out += '"';
        }
        *out += c;
    }
    *out += '"';
}

void AppendRow(const RadioImage& doc, int n, std::string* out) {
    std::array<std::string, kColumnCount> cells;
    const int32_t rx = ParseFrequency(doc.GetFreqText(n, true));
    const bool receiveOnly = doc.IsTxBlank(n);
    const std::string offsetText = doc.GetFreqText(n, false);
    const int32_t offset = offsetText.empty() ? 0 : ParseFrequency(offsetText);

    cells[kLocation] = std::to_string(n);
    cells[kName] = DecodeName(doc.GetName(n).data());
    cells[kFrequency] = FormatMHz(int64_t{rx} * 10);
    cells[kOffset] = FormatMHz(0);
    if (receiveOnly) {
        cells[kDuplex] = "off";
    } else if (doc.GetShift(n) == 1 || doc.GetShift(n) == 2) {
        cells[kDuplex] = doc.GetShift(n) == 1 ? "-" : "+";
        cells[kOffset] = FormatMHz(int64_t{offset} * 10);
    }

    // The table shows no transmit tone on a receive-only channel, so neither does the file.
    const int tx = receiveOnly ? 0 : doc.GetToneCode(n, false);
    const int rxTone = doc.GetToneCode(n, true);
    const ToneKind txKind = KindOf(tx), rxKind = KindOf(rxTone);
    cells[kRToneFreq] = kFillerTone;
    cells[kCToneFreq] = kFillerTone;
    cells[kDtcsCode] = kFillerDcs;
    cells[kRxDtcsCode] = kFillerDcs;
    cells[kDtcsPolarity] = std::string{PolarityLetter(tx), PolarityLetter(rxTone)};
    cells[kCrossMode] = kFillerCross;
    if (txKind == ToneKind::None && rxKind == ToneKind::None) {
        cells[kTone] = "";
    } else if (txKind == ToneKind::Ctcss && rxKind == ToneKind::None) {
        cells[kTone] = "Tone";
        cells[kRToneFreq] = CtcssText(tx);
    } else if (txKind == ToneKind::Ctcss && tx == rxTone) {
        // Readers differ in which tone cell they take for TSQL; both carry the tone.
        cells[kTone] = "TSQL";
        cells[kRToneFreq] = cells[kCToneFreq] = CtcssText(tx);
    } else if (txKind == ToneKind::Dcs && rxKind == ToneKind::Dcs &&
               DcsIndex(tx) == DcsIndex(rxTone)) {
        // Likewise for the code of DTCS.
        cells[kTone] = "DTCS";
        cells[kDtcsCode] = cells[kRxDtcsCode] = DcsText(tx);
    } else {
        auto kindName = [](ToneKind k) {
            return k == ToneKind::Ctcss ? "Tone" : (k == ToneKind::Dcs ? "DTCS" : "");
        };
        cells[kTone] = "Cross";
        cells[kCrossMode] = std::string(kindName(txKind)) + "->" + kindName(rxKind);
        if (txKind == ToneKind::Ctcss) {
            cells[kRToneFreq] = CtcssText(tx);
        } else if (txKind == ToneKind::Dcs) {
            cells[kDtcsCode] = DcsText(tx);
        }
        if (rxKind == ToneKind::Ctcss) {
            cells[kCToneFreq] = CtcssText(rxTone);
        } else if (rxKind == ToneKind::Dcs) {
            cells[kRxDtcsCode] = DcsText(rxTone);
        }
    }

    cells[kMode] = doc.GetWide(n) ? "FM" : "NFM";
    cells[kTStep] = "5.00";
    cells[kPower] = doc.GetHighPower(n) ? "5.0W" : "1.0W";

    for (int c = 0; c < kColumnCount; ++c) {
        if (c > 0) {
            *out += ',';
        }
        AppendCell(out, cells[c]);
    }
    *out += "\r\n";
}

bool IsChannel(int n) {
    return n >= 1 && n <= kChannelCount;
}

// A byte order mark of UTF-16 in either byte order, or a first line whose every second
// byte is NUL, as plain letters in UTF-16 are; a UTF-8 text has neither.
bool IsUtf16Text(std::string_view text) {
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF")) {
        return true;
    }
    const std::string_view line = text.substr(0, std::min(text.find('\n'), size_t{256}));
    if (line.size() < 4) {
        return false;
    }
    // In little-endian order the NUL follows each letter; in big-endian order it comes first.
    for (const size_t zero : {size_t{1}, size_t{0}}) {
        bool pattern = true;
        for (size_t i = 0; i + 1 < line.size() && pattern; i += 2) {
            pattern = line[i + zero] == '\0' && line[i + 1 - zero] != '\0';
        }
        if (pattern) {
            return true;
        }
    }
    return false;
}

// "1 channel imported" or "5 channels imported": one key for one, another for more.
std::string Counted(int count, const char* oneKey, const char* oneEnglish, const char* manyKey,
                    const char* manyEnglish) {
    return ErrorText(count == 1 ? Message(oneKey, oneEnglish, {"1"})
                                : Message(manyKey, manyEnglish, {std::to_string(count)}));
}

}  // namespace

void ImportReport::Add(ImportIssue issue) {
    if (issues.size() < kListedIssues) {
        issues.push_back(std::move(issue));
    } else {
        ++unlisted;
    }
}

std::vector<std::string> ImportReport::IssueLines() const {
    std::vector<std::string> lines;
    lines.reserve(issues.size());
    for (const ImportIssue& issue : issues) {
        const std::string message = ErrorText(issue.message);
        const std::string line = std::to_string(issue.line);
        if (issue.line <= 0) {
            lines.push_back(issue.isError
                                ? message
                                : ErrorText(Message("IDS_CSV_NOTE", "note: %1", {message})));
        } else if (!issue.isError) {
            lines.push_back(
                ErrorText(Message("IDS_CSV_LINE_NOTE", "line %1: note: %2", {line, message})));
        } else if (issue.rowSkipped) {
            lines.push_back(ErrorText(
                Message("IDS_CSV_LINE_SKIPPED", "line %1: %2; row skipped", {line, message})));
        } else {
            lines.push_back(ErrorText(Message("IDS_CSV_LINE", "line %1: %2", {line, message})));
        }
    }
    return lines;
}

std::string ImportReport::Summary() const {
    const std::string channels = Counted(imported, "IDS_CSV_IMPORTED_ONE", "%1 channel imported",
                                         "IDS_CSV_IMPORTED", "%1 channels imported");
    if (skipped == 0) {
        return channels;
    }
    const std::string rows = Counted(skipped, "IDS_CSV_SKIPPED_ONE", "%1 row skipped",
                                     "IDS_CSV_SKIPPED", "%1 rows skipped");
    return ErrorText(Message("IDS_CSV_SUMMARY", "%1, %2", {channels, rows}));
}

std::string ImportReport::Text() const {
    std::string out;
    for (const std::string& line : IssueLines()) {
        out += line + "\n";
    }
    if (unlisted > 0) {
        out += Counted(unlisted, "IDS_CSV_UNLISTED_ONE", "... and 1 more issue not listed",
                       "IDS_CSV_UNLISTED", "... and %1 more issues not listed") +
               "\n";
    }
    return out + Summary() + "\n";
}

std::string_view ChannelCsvHeader() {
    return kHeaderLine;
}

std::string ExportChannelsCsv(const RadioImage& doc) {
    std::vector<int> channels;
    for (int n = 1; n <= kChannelCount; ++n) {
        channels.push_back(n);
    }
    return ExportChannelsCsv(doc, channels);
}

std::string ExportChannelsCsv(const RadioImage& doc, const std::vector<int>& channels) {
    std::string out(kHeaderLine);
    out += "\r\n";
    for (int n : channels) {
        if (IsChannel(n) && !doc.IsRxEmpty(n)) {
            AppendRow(doc, n, &out);
        }
    }
    return out;
}

ImportReport ParseChannelsCsv(std::string_view text, const RadioImage& doc,
                              std::vector<ParsedChannel>* out, CsvLocations locations) {
    ImportReport report;
    const std::vector<CsvRecord> records = SplitRecords(text);
    if (records.empty()) {
        report.Add({0, Message("IDS_CSV_NO_ROWS", "no channel rows found"), true});
        return report;
    }

    size_t first = 0;
    const CsvRecord* header = nullptr;
    if (IsHeader(records[0])) {
        header = &records[0];
        first = 1;
    } else {
        report.Add({records[0].line,
                    Message("IDS_CSV_NO_HEADER",
                            "no header line; the columns are taken in the standard order"),
                    false});
    }
    const ColumnMap columns = MapColumns(header);
    if (locations == CsvLocations::Required && !columns.Has(kLocation)) {
        report.Add({header->line,
                    Message("IDS_CSV_NO_LOCATION_COLUMN",
                            "the header has no Location column, so no row names its channel"),
                    true});
        report.skipped = static_cast<int>(records.size() - first);
        return report;
    }

    std::array<int, kChannelCount + 1> seenAt{};  // line that last gave each channel
    for (size_t i = first; i < records.size(); ++i) {
        const CsvRecord& r = records[i];
        ParsedChannel ch;
        std::vector<Error> notes;
        std::optional<Error> error = ParseRow(columns, r, doc, locations, &ch, &notes);
        if (error) {
            report.Add({r.line, std::move(*error), true, true});
            ++report.skipped;
            continue;
        }
        if (locations == CsvLocations::Required) {
            if (seenAt[ch.location] != 0) {
                notes.push_back(
                    Message("IDS_CSV_DUPLICATE",
                            "channel %1 was also given in line %2; this row replaces it",
                            {std::to_string(ch.location), std::to_string(seenAt[ch.location])}));
            }
            seenAt[ch.location] = r.line;
        }
        for (Error& note : notes) {
            report.Add({r.line, std::move(note), false});
        }
        out->push_back(std::move(ch));
        ++report.imported;
    }
    if (report.imported == 0 && report.skipped == 0) {
        report.Add({0, Message("IDS_CSV_NO_ROWS", "no channel rows found"), true});
    }
    return report;
}

std::string ExportChannelsCsv(const CTavrikDoc& doc) {
    return ExportChannelsCsv(doc.Image());
}

std::string ExportChannelsCsv(const CTavrikDoc& doc, const std::vector<int>& channels) {
    return ExportChannelsCsv(doc.Image(), channels);
}

ImportReport ParseChannelsCsv(std::string_view text, const CTavrikDoc& doc,
                              std::vector<ParsedChannel>* out, CsvLocations locations) {
    return ParseChannelsCsv(text, doc.Image(), out, locations);
}

void ClearChannel(RadioImage& image, int channel) {
    if (!IsChannel(channel)) {
        return;
    }
    image.SetFreqText(channel, true, "");
    tavrik::channel::ClearChannel(image, channel);
}

void ApplyChannel(RadioImage& image, int channel, const ParsedChannel& row) {
    if (!IsChannel(channel)) {
        return;
    }
    ClearChannel(image, channel);
    image.SetFreqText(channel, true, FormatFrequency(row.rxFreq));
    if (row.receiveOnly) {
        // The editors' form of a blank transmit frequency: the offset equals the receive
        // frequency, direction minus, so the transmit frequency works out as 0.
        const int32_t stored = ParseFrequency(image.GetFreqText(channel, true));
        image.SetShift(channel, 1);
        image.SetFreqText(channel, false, FormatFrequency(stored));
        image.SetToneCode(channel, false, 0);
    } else {
        image.SetShift(channel, row.direction);
        image.SetFreqText(channel, false, FormatFrequency(row.offset));
        image.SetToneCode(channel, false, row.txTone);
    }
    image.SetToneCode(channel, true, row.rxTone);
    image.SetWide(channel, row.wide);
    image.SetHighPower(channel, row.highPower);
    tavrik::channel::CommitName(image, channel, row.name);
}

ImportReport ImportChannelsCsv(CTavrikDoc& doc, std::string_view text) {
    std::vector<ParsedChannel> rows;
    ImportReport report = ParseChannelsCsv(text, doc.Image(), &rows, CsvLocations::Required);
    if (rows.empty()) {
        return report;
    }
    // A later row for the same channel replaces the earlier one: what counts is how many
    // channels were stored, not how many rows were read.
    std::array<bool, kChannelCount + 1> stored{};
    {
        CTavrikDoc::StepScope step(doc, "Import channels");
        for (const ParsedChannel& row : rows) {
            ApplyChannel(step.Image(), row.location, row);
            stored[row.location] = true;
        }
    }
    report.imported = static_cast<int>(std::count(stored.begin(), stored.end(), true));
    doc.SetModifiedFlag(true);
    return report;
}

ImportReport PasteChannelsCsv(CTavrikDoc& doc, std::string_view text, int firstChannel) {
    std::vector<ParsedChannel> rows;
    ImportReport report = ParseChannelsCsv(text, doc.Image(), &rows, CsvLocations::Ignored);
    if (rows.empty()) {
        return report;
    }
    int applied = 0;
    {
        CTavrikDoc::StepScope step(doc, "Paste channels");
        int channel = firstChannel;
        for (const ParsedChannel& row : rows) {
            if (!IsChannel(channel)) {
                report.Add({row.line,
                            Message("IDS_CSV_NO_CHANNEL_LEFT",
                                    "no channel left for this row (the last is 99)"),
                            true, true});
                ++report.skipped;
                continue;
            }
            ApplyChannel(step.Image(), channel++, row);
            ++applied;
        }
    }
    report.imported = applied;
    if (applied > 0) {
        doc.SetModifiedFlag(true);
    }
    return report;
}

Result<ImportReport> ImportChannelsCsvFile(CTavrikDoc& doc, const std::string& path) {
    Result<std::string> text = file_io::ReadFile(path, file_io::kMaxTextFileBytes);
    if (!text) {
        return text.error();
    }
    // Read as bytes of UTF-8 it is one row of NULs and stray letters: say what it is.
    if (IsUtf16Text(text.value())) {
        return Error(ErrorCode::BadContent, "IDS_CSV_UTF16",
                     "%1 is UTF-16 text: save the channel list as UTF-8 and import it again",
                     {path});
    }
    return ImportChannelsCsv(doc, text.value());
}

Status ExportChannelsCsvFile(const CTavrikDoc& doc, const std::string& path) {
    return file_io::ReplaceFile(path, ExportChannelsCsv(doc));
}

}  // namespace tavrik

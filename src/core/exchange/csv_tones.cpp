// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/csv_tones.h"

#include "exchange/csv_text.h"
#include "image/codecs.h"
#include "util/text.h"

namespace tavrik::csv {
namespace {

// Converts between the tone cells of a row and one number for each side of a channel: 0 for no
// tone, then the CTCSS tones, the DCS codes and the same DCS codes inverted. ParseTones chooses
// the cells by the tone mode and reads them through a ToneCellReader, which looks them up in the
// radio's tables and puts the reason for a failure into the caller's Error. WriteToneCells goes
// the other way and falls back on Cross only when no simpler mode can express both sides.
constexpr int kFirstDcsCode = 1 + kCtcssCount;                 // 51
constexpr int kFirstInvertedCode = kFirstDcsCode + kDcsCount;  // 155

enum class ToneKind { None, Ctcss, Dcs };

ToneKind KindOf(int code) {
    if (code <= 0) {
        return ToneKind::None;
    }
    return code < kFirstDcsCode ? ToneKind::Ctcss : ToneKind::Dcs;
}

// The remainder folds both polarities onto one table entry: 51 and 155 both give index 0. The code
// must be a DCS one, as a lower number gives a negative index.
int DcsIndex(int code) {
    return (code - kFirstDcsCode) % kDcsCount;
}
bool DcsInverted(int code) {
    return code >= kFirstInvertedCode;
}
// A side without DCS gets 'N', so the two letters always form a polarity that ToneCellReader
// accepts.
char PolarityLetter(int code) {
    return KindOf(code) == ToneKind::Dcs && DcsInverted(code) ? 'R' : 'N';
}

// Valid only for codes 1 to kCtcssCount; 0 would read before the start of the table.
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
    // Comparing in tenths makes "88.5", "88.50" and "88.5 Hz" the same tone. The exact flag
    // refuses "88.55", which would otherwise be cut to 88.5.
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
    // The point is ruled out because ParseDecimal would take "23." as 23. Codes are compared as
    // numbers, so "23" and "023" are the same.
    if (cell.empty() || cell.size() > 3 || cell.find('.') != std::string_view::npos ||
        !ParseDecimal(cell, 0, &number)) {
        return 0;
    }
    for (int i = 0; i < kDcsCount; ++i) {
        int64_t c = 0;
        ParseDecimal(DcsCodes()[i], 0, &c);
        if (c == number) {
            // The first code of the table gives 51 with 'N' and 155 with 'R'.
            return kFirstDcsCode + i + (polarity == 'R' ? kDcsCount : 0);
        }
    }
    return 0;
}

// Reads the tone cells of one row; the first cell that names no tone of the radio leaves
// its reason in *error.
class ToneCellReader {
  public:
    ToneCellReader(const ColumnMap& m, const CsvRecord& r, Error* error)
        : m_map(m), m_record(r), m_error(error) {
        // Looked at only when a DCS code is used: in other rows the cell is a filler.
        m_polarity = UpperCase(Trim(m.Cell(r, kDtcsPolarity)));
        if (m_polarity.empty()) {
            m_polarity = kFillerPolarity;
        }
        // A bad polarity is only remembered here; Dcs reports it, so it does not refuse a row that
        // uses no DCS code.
        m_polarityOk = m_polarity.size() == 2 && (m_polarity[0] == 'N' || m_polarity[0] == 'R') &&
                       (m_polarity[1] == 'N' || m_polarity[1] == 'R');
    }

    bool Ctcss(Column c, int* code) {
        *code = CtcssCodeOf(m_map.Number(m_record, c));
        if (*code == 0) {
            *m_error = Message("IDS_CSV_BAD_CTCSS", "%1 %2 is not one of the radio's CTCSS tones",
                               {std::string(kColumnNames[c]), Quote(m_map.Cell(m_record, c))});
        }
        return *code != 0;
    }

    // side 0 is the transmit letter of DtcsPolarity, 1 the receive one.
    bool Dcs(Column c, int side, int* code) {
        // Polarity is checked before the code, so a row with both wrong reports the polarity.
        if (!m_polarityOk) {
            *m_error =
                Message("IDS_CSV_BAD_POLARITY", "DtcsPolarity %1 is not one of NN, NR, RN, RR",
                        {Quote(m_map.Cell(m_record, kDtcsPolarity))});
            return false;
        }
        *code = DcsCodeOf(m_map.Cell(m_record, c), m_polarity[side]);
        if (*code == 0) {
            *m_error = Message("IDS_CSV_BAD_DCS", "%1 %2 is not one of the radio's DCS codes",
                               {std::string(kColumnNames[c]), Quote(m_map.Cell(m_record, c))});
        }
        return *code != 0;
    }

    void Fail(Error error) { *m_error = std::move(error); }

  private:
    // The map and the record are held by reference and must outlive the reader, as they do within
    // ParseTones.
    const ColumnMap& m_map;
    const CsvRecord& m_record;
    Error* m_error;
    std::string m_polarity;
    bool m_polarityOk = false;
};

// An empty side means no tone and is valid, while an unknown word gives nullopt; the caller has to
// tell the two apart.
std::optional<ToneKind> CrossSide(std::string_view part) {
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
}

// The tones of a Cross row: CrossMode says which kind each side uses.
std::optional<Tones> ParseCross(const ColumnMap& m, const CsvRecord& r, ToneCellReader& cells) {
    // A file without the column, or a row with an empty cell, means what the format's
    // writers mean by it: their default.
    std::string_view cross = Trim(m.Cell(r, kCrossMode));
    if (cross.empty()) {
        cross = kFillerCross;
    }
    // The transmit kind stands left of the arrow and the receive kind right of it: "Tone->DTCS"
    // sends a CTCSS tone and listens for a DCS code.
    const size_t arrow = cross.find("->");
    const std::string_view txPart = arrow == std::string_view::npos ? "" : cross.substr(0, arrow);
    const std::string_view rxPart = arrow == std::string_view::npos ? "" : cross.substr(arrow + 2);
    const auto txKind = CrossSide(Trim(txPart));
    const auto rxKind = CrossSide(Trim(rxPart));
    // A bare "->" is refused as well, since it names a tone on neither side.
    if (arrow == std::string_view::npos || !txKind || !rxKind ||
        (*txKind == ToneKind::None && *rxKind == ToneKind::None)) {
        cells.Fail(Message("IDS_CSV_BAD_CROSS", "CrossMode %1 is not a cross mode this radio has",
                           {Quote(cross)}));
        return std::nullopt;
    }
    Tones t;
    if (*txKind == ToneKind::Ctcss && !cells.Ctcss(kRToneFreq, &t.tx)) {
        return std::nullopt;
    }
    if (*txKind == ToneKind::Dcs && !cells.Dcs(kDtcsCode, 0, &t.tx)) {
        return std::nullopt;
    }
    if (*rxKind == ToneKind::Ctcss && !cells.Ctcss(kCToneFreq, &t.rx)) {
        return std::nullopt;
    }
    // In a Cross row the receive code has its own column, whereas DTCS mode takes both sides from
    // DtcsCode.
    if (*rxKind == ToneKind::Dcs && !cells.Dcs(kRxDtcsCode, 1, &t.rx)) {
        return std::nullopt;
    }
    return t;
}

const char* KindName(ToneKind k) {
    return k == ToneKind::Ctcss ? "Tone" : (k == ToneKind::Dcs ? "DTCS" : "");
}

}  // namespace

std::optional<Tones> ParseTones(const ColumnMap& m, const CsvRecord& r, Error* error) {
    const std::string_view mode = Trim(m.Cell(r, kTone));
    ToneCellReader cells(m, r, error);
    Tones t;
    // Without a tone mode the other tone cells are not examined, so whatever fills them cannot
    // refuse the row.
    if (mode.empty()) {
        return t;
    }
    if (EqualNoCase(mode, "Tone")) {
        return cells.Ctcss(kRToneFreq, &t.tx) ? std::optional(t) : std::nullopt;
    }
    if (EqualNoCase(mode, "TSQL")) {
        // TSQL uses one tone for both sides and takes it from CToneFreq; RToneFreq is ignored.
        if (!cells.Ctcss(kCToneFreq, &t.rx)) {
            return std::nullopt;
        }
        t.tx = t.rx;
        return t;
    }
    if (EqualNoCase(mode, "DTCS")) {
        // The same code cell is read once for each side, with that side's polarity letter. For the
        // first code of the table, NR gives 51 to transmit and 155 to receive.
        if (!cells.Dcs(kDtcsCode, 0, &t.tx) || !cells.Dcs(kDtcsCode, 1, &t.rx)) {
            return std::nullopt;
        }
        return t;
    }
    if (EqualNoCase(mode, "Cross")) {
        return ParseCross(m, r, cells);
    }
    *error = Message("IDS_CSV_BAD_TONE",
                     "Tone %1 is not a tone mode this radio has (\"\", Tone, TSQL, DTCS or "
                     "Cross)",
                     {Quote(mode)});
    return std::nullopt;
}

void WriteToneCells(const Tones& tones, std::array<std::string, kColumnCount>* cells) {
    std::array<std::string, kColumnCount>& c = *cells;
    const int tx = tones.tx, rx = tones.rx;
    const ToneKind txKind = KindOf(tx), rxKind = KindOf(rx);
    // The cells start out with fillers and the branches below overwrite only those their mode
    // uses, so the unused columns still hold a value.
    c[kRToneFreq] = kFillerTone;
    c[kCToneFreq] = kFillerTone;
    c[kDtcsCode] = kFillerDcs;
    c[kRxDtcsCode] = kFillerDcs;
    // The transmit letter comes first, in the order Dcs expects for sides 0 and 1.
    c[kDtcsPolarity] = std::string{PolarityLetter(tx), PolarityLetter(rx)};
    c[kCrossMode] = kFillerCross;
    if (txKind == ToneKind::None && rxKind == ToneKind::None) {
        c[kTone] = "";
    } else if (txKind == ToneKind::Ctcss && rxKind == ToneKind::None) {
        c[kTone] = "Tone";
        c[kRToneFreq] = CtcssText(tx);
    } else if (txKind == ToneKind::Ctcss && tx == rx) {
        // Readers differ in which tone cell they take for TSQL; both carry the tone.
        c[kTone] = "TSQL";
        c[kRToneFreq] = c[kCToneFreq] = CtcssText(tx);
    } else if (txKind == ToneKind::Dcs && rxKind == ToneKind::Dcs && DcsIndex(tx) == DcsIndex(rx)) {
        // Likewise for the code of DTCS.
        c[kTone] = "DTCS";
        c[kDtcsCode] = c[kRxDtcsCode] = DcsText(tx);
    } else {
        // Left over are mixed kinds, unequal tones or codes, and sides that DTCS or Tone cannot
        // express alone. A CTCSS tone on the receive side only becomes "->Tone".
        c[kTone] = "Cross";
        c[kCrossMode] = std::string(KindName(txKind)) + "->" + KindName(rxKind);
        if (txKind == ToneKind::Ctcss) {
            c[kRToneFreq] = CtcssText(tx);
        } else if (txKind == ToneKind::Dcs) {
            c[kDtcsCode] = DcsText(tx);
        }
        // Each side goes into the column that ParseCross reads for it, so the row reads back to
        // the same tones.
        if (rxKind == ToneKind::Ctcss) {
            c[kCToneFreq] = CtcssText(rx);
        } else if (rxKind == ToneKind::Dcs) {
            c[kRxDtcsCode] = DcsText(rx);
        }
    }
}

}  // namespace tavrik::csv

// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/csv_row.h"

#include <string>

#include "exchange/csv_text.h"
#include "exchange/csv_tones.h"
#include "image/channel_rules.h"
#include "image/codecs.h"
#include "image/radio_image.h"
#include "util/text.h"

namespace tavrik::csv {
namespace {

// Turns one CSV record into a ParsedChannel, or into the reason the row is refused. ParseRow
// checks the record's shape, then reads location, frequencies, tones, and mode and power, and
// stops at the first error. Frequencies are worked out in 1 Hz units; StoreAsEditors then converts
// them to 10 Hz units, snaps them and derives direction and offset. Notes are added only in the
// last two steps, so a refused row leaves none, although *ch may already be partly filled.
constexpr int64_t k1000MHzInHz = 1000000000;
constexpr int32_t k200MHz = 20000000;  // in 10 Hz units

// The gap exists only for limits that reach across 200 MHz, and its two bounds are not part of it.
bool InBandGap(const Limits& l, int32_t tenHz) {
    // The same condition as the snapping rule's, which would move such a frequency to the
    // lower limit: a different channel altogether.
    return l.low < k200MHz && l.high >= k200MHz && tenHz > l.gapLow && tenHz < l.gapHigh;
}

// Why a frequency cannot be stored, or nothing when it can.
std::optional<Error> RangeProblem(const RadioImage& image, bool transmit, int64_t hz) {
    const std::string given = FormatMHz(hz);
    // The bounds on hz are tested first, so that the cast to int32_t is only evaluated for values
    // that fit: 999999999 Hz becomes 99999999.
    if (hz < 0 || hz >= k1000MHzInHz ||
        image.CheckFrequency(FormatFrequency(static_cast<int32_t>(hz / 10))) != 0) {
        const std::vector<std::string> details = {given, image.GetLimitText(0),
                                                  image.GetLimitText(1)};
        return transmit ? Message("IDS_CSV_TX_RANGE",
                                  "transmit frequency %1 MHz is outside the radio's range %2 to "
                                  "%3 MHz",
                                  details)
                        : Message("IDS_CSV_RX_RANGE",
                                  "receive frequency %1 MHz is outside the radio's range %2 to "
                                  "%3 MHz",
                                  details);
    }
    const Limits limits = image.GetLimits();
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
    // The comparison is in 1 Hz units, so a digit lost in the division by ten is noted too:
    // 146520005 Hz stored as 14652000 gives a note.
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

// A bad Location refuses the row only when locations are required. Otherwise an empty or unusable
// cell sets location to 0 and the row goes on.
std::optional<Error> ReadLocation(const ColumnMap& m, const CsvRecord& r, CsvLocations locations,
                                  ParsedChannel* ch) {
    const std::string& cell = m.Cell(r, kLocation);
    int64_t location = 0;
    // ParseDecimal with scale 0 would accept "5.0" as 5, so a cell with a point is ruled out
    // first.
    const bool number = cell.find('.') == std::string::npos && ParseDecimal(cell, 0, &location);
    const bool ok = number && location >= 1 && location <= kChannelCount;
    if (locations == CsvLocations::Required) {
        if (cell.empty()) {
            return Message("IDS_CSV_NO_LOCATION", "no Location (a channel number 1 to 99)");
        }
        // Zero also fails the range test in ok, so it has to be caught before the general message
        // below.
        if (number && location == 0) {
            // Lists of radios whose memories count from 0: the user places them instead.
            return Message("IDS_CSV_LOCATION_ZERO",
                           "Location 0: this radio's channels are numbered from 1; import the "
                           "list into the first empty channels or from a channel you choose");
        }
        if (!ok) {
            return Message("IDS_CSV_BAD_LOCATION", "Location %1 is not a channel number 1 to 99",
                           {Quote(cell)});
        }
    }
    ch->location = ok ? static_cast<int>(location) : 0;
    return std::nullopt;
}

// Both values are in 1 Hz units. txHz equals rxHz for a simplex or receive-only row, and
// StoreAsEditors relies on that equality.
struct Frequencies {
    int64_t rxHz = 0;
    int64_t txHz = 0;
    bool receiveOnly = false;
};

std::optional<Error> ReadFrequencies(const ColumnMap& m, const CsvRecord& r,
                                     const RadioImage& image, Frequencies* f) {
    const std::string freqCell = m.Number(r, kFrequency);
    if (Trim(freqCell).empty()) {
        return Message("IDS_CSV_NO_FREQUENCY", "no receive frequency");
    }
    if (!ParseMHz(freqCell, &f->rxHz)) {
        return Message("IDS_CSV_BAD_FREQUENCY", "Frequency %1 is not a frequency in MHz",
                       {Quote(m.Cell(r, kFrequency))});
    }
    if (std::optional<Error> problem = RangeProblem(image, false, f->rxHz)) {
        return problem;
    }

    const std::string_view duplex = Trim(m.Cell(r, kDuplex));
    const std::string offsetCell = m.Number(r, kOffset);
    int64_t offsetHz = 0;
    const bool split = EqualNoCase(duplex, "split");
    const bool needsOffset = duplex == "-" || duplex == "+" || split;
    // Offset is parsed only for a Duplex that uses it, so leftover text there does not refuse a
    // simplex or receive-only row. An empty Offset with - or + counts as 0, which makes the row
    // simplex.
    if (needsOffset && !Trim(offsetCell).empty() && !ParseMHz(offsetCell, &offsetHz)) {
        return Message("IDS_CSV_BAD_OFFSET", "Offset %1 is not a frequency in MHz",
                       {Quote(m.Cell(r, kOffset))});
    }
    f->txHz = f->rxHz;
    if (EqualNoCase(duplex, "off")) {
        f->receiveOnly = true;
    } else if (duplex == "-") {
        // With 146.52 MHz received and an Offset of 0.6, this gives 145920000 Hz. The result can
        // fall below zero when the offset is large; the RangeProblem call at the end refuses that.
        f->txHz = f->rxHz - offsetHz;
    } else if (duplex == "+") {
        f->txHz = f->rxHz + offsetHz;
    } else if (split) {
        if (Trim(offsetCell).empty()) {
            return Message("IDS_CSV_SPLIT_NO_TX",
                           "Duplex split without a transmit frequency in Offset");
        }
        // In a split row the Offset cell holds the transmit frequency itself, not a difference.
        f->txHz = offsetHz;
    } else if (!duplex.empty()) {
        return Message("IDS_CSV_BAD_DUPLEX", "Duplex %1 is not one of \"\", -, +, split, off",
                       {Quote(duplex)});
    }
    // A transmit frequency equal to the receive one has already passed the same checks above.
    if (!f->receiveOnly && f->txHz != f->rxHz) {
        return RangeProblem(image, true, f->txHz);
    }
    return std::nullopt;
}

std::optional<Error> ReadModeAndPower(const ColumnMap& m, const CsvRecord& r, ParsedChannel* ch) {
    const std::string_view mode = Trim(m.Cell(r, kMode));
    // An empty Mode means FM, the wide setting.
    if (mode.empty() || EqualNoCase(mode, "FM")) {
        ch->wide = true;
    } else if (EqualNoCase(mode, "NFM")) {
        ch->wide = false;
    } else {
        return Message("IDS_CSV_BAD_MODE", "Mode %1 is not available on this radio (FM or NFM)",
                       {Quote(mode)});
    }
    const std::string powerCell = m.Number(r, kPower);
    const std::string_view power = Trim(powerCell);
    int64_t deciwatts = 0;
    if (power.empty() || EqualNoCase(power, "High")) {
        ch->highPower = true;
    } else if (EqualNoCase(power, "Low")) {
        ch->highPower = false;
    } else if (ParseDecimal(StripSuffixNoCase(power, "W"), 1, &deciwatts)) {
        // The value is in tenths of a watt and further digits are cut, not rounded: "5.0W" gives
        // 50 and is high, "2.49" gives 24 and is low.
        ch->highPower = deciwatts >= 25;  // 2.5 W and more is the high setting
    } else {
        return Message("IDS_CSV_BAD_POWER",
                       "Power %1 is not a power (a number of watts, High or Low)",
                       {Quote(Trim(m.Cell(r, kPower)))});
    }
    return std::nullopt;
}

// The stored frequencies and tones, worked out the way the channel editors do.
void StoreAsEditors(const RadioImage& image, const Frequencies& f, const Tones& tones,
                    ParsedChannel* ch, std::vector<Error>* notes) {
    const Limits limits = image.GetLimits();
    ch->receiveOnly = f.receiveOnly;
    // The frequencies must have passed ReadFrequencies first: its range checks make the value fit
    // int32_t, and they refuse those in the band gap, which snapping would turn into another
    // channel.
    ch->rxFreq = SnapFrequency(static_cast<int32_t>(f.rxHz / 10), limits);
    NoteSnap(false, f.rxHz, ch->rxFreq, notes);
    ch->rxTone = tones.rx;
    ch->txTone = tones.tx;
    if (ch->receiveOnly) {
        if (ch->txTone != 0) {
            notes->push_back(Message("IDS_CSV_TONE_DROPPED",
                                     "the transmit tone is dropped: the channel is receive-only"));
        }
        ch->txTone = 0;
        // Receive-only is stored as a downward shift by the whole receive frequency, which leaves
        // a transmit frequency of 0.
        ch->direction = 1;
        ch->offset = ch->rxFreq;
        return;
    }
    // A simplex channel takes over the snapped receive frequency, so it stays simplex and its move
    // is noted once.
    const int32_t tx =
        f.txHz == f.rxHz ? ch->rxFreq : SnapFrequency(static_cast<int32_t>(f.txHz / 10), limits);
    if (f.txHz != f.rxHz) {
        NoteSnap(true, f.txHz, tx, notes);
    }
    // Direction 1 means transmit below receive, 2 above and 0 equal; the offset is the distance
    // without a sign. Both come from the snapped values, so rxFreq and offset give back the stored
    // transmit frequency. With rxFreq 14652000 and tx 14592000 the direction is 1 and the offset
    // 60000. Two different frequencies that snap to the same value end up with direction 0.
    ch->direction = ch->rxFreq > tx ? 1 : (ch->rxFreq < tx ? 2 : 0);
    ch->offset = ch->rxFreq > tx ? ch->rxFreq - tx : tx - ch->rxFreq;
}

// The name as the radio can show it, with a note whenever that is not the name as written:
// two names that differ only after the fourth character would otherwise meet unannounced.
void ReadName(const ColumnMap& m, const CsvRecord& r, ParsedChannel* ch,
              std::vector<Error>* notes) {
    const std::string& given = m.Cell(r, kName);
    const NameBytes bytes = EncodeName(given);
    ch->given = given;
    // Encoding and decoding again gives the name as the image will hold it, so the comparison with
    // the given text catches every kind of change.
    ch->name = DecodeName(bytes.data());
    if (ch->name == given) {
        return;
    }
    const std::vector<std::string> details = {Quote(given), Quote(ch->name)};
    // The order picks the most serious change. If the stored name is not the upper-cased start of
    // the given one, characters were replaced. Otherwise a longer name was shortened, and what
    // remains differs only in case. "Repeater" stored as "REPE" is reported as shortened, although
    // its case changed too.
    if (ch->name != UpperCase(given).substr(0, bytes.size())) {
        notes->push_back(Message("IDS_CSV_NAME_CHANGED",
                                 "name %1 stored as %2 (names hold A-Z, 0-9, '-' and space)",
                                 details));
    } else if (given.size() > bytes.size()) {
        notes->push_back(Message("IDS_CSV_NAME_SHORTENED",
                                 "name %1 shortened to %2 (the radio shows 4 capital letters)",
                                 details));
    } else {
        notes->push_back(Message("IDS_CSV_NAME_UPPER",
                                 "name %1 stored as %2 (the radio shows capital letters)",
                                 details));
    }
}

}  // namespace

std::optional<Error> ParseRow(const ColumnMap& m, const CsvRecord& r, const RadioImage& image,
                              CsvLocations locations, ParsedChannel* ch,
                              std::vector<Error>* notes) {
    // Broken quoting can swallow separators and line ends, so it is reported before the cell
    // count, which would then point at the wrong cause.
    if (r.problem) {
        return r.problem;
    }
    // Cells are found by their position in the header, so one cell too many would shift all that
    // follow. An unquoted 146,525 in a comma-separated list does just that.
    if (r.cells.size() != m.width) {
        return Message("IDS_CSV_CELL_COUNT", "the row has %1 cells where the header has %2",
                       {std::to_string(r.cells.size()), std::to_string(m.width)});
    }
    // The two refusals above return before this is set, so for them the line number is found in
    // r.line only.
    ch->line = r.line;
    if (std::optional<Error> problem = ReadLocation(m, r, locations, ch)) {
        return problem;
    }
    Frequencies frequencies;
    if (std::optional<Error> problem = ReadFrequencies(m, r, image, &frequencies)) {
        return problem;
    }
    // Holds a reason only when ParseTones returns nothing.
    Error error;
    const std::optional<Tones> tones = ParseTones(m, r, &error);
    if (!tones) {
        return error;
    }
    if (std::optional<Error> problem = ReadModeAndPower(m, r, ch)) {
        return problem;
    }
    // Everything is valid: only now do the notes of what is changed on the way count.
    StoreAsEditors(image, frequencies, *tones, ch, notes);
    ReadName(m, r, ch, notes);
    return std::nullopt;
}

}  // namespace tavrik::csv

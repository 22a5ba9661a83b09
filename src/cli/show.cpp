// SPDX-License-Identifier: GPL-3.0-or-later
// tavrik-cli show: prints the contents of a data file as readable tables.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "command.h"
#include "i18n/app_paths.h"
#include "i18n/language.h"
#include "i18n/profile.h"
#include "image/fields.h"
#include "image/model_table.h"
#include "image/tavrik_doc.h"

namespace tavrik::cli {
namespace {

// PrintFm lists the presets from 1 up to and including this number.
constexpr int kPresets = 15;

// Text as a terminal shows it: a byte that is not part of printable UTF-8 (a control byte,
// a stray byte of another encoding) is written \xNN, and a backslash doubled, so that a
// file's bytes can neither move the cursor nor pass for other text.
std::string Printable(std::string_view s) {
    // The lead byte gives the length of a character and the bytes after it must confirm it. C3 A9
    // is copied whole, while C3 followed by a blank is written \xC3 and the blank is then looked
    // at by itself, so a bad byte does not swallow a good one.
    std::string out;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // In UTF-8 the bytes 80 to BF only continue a character and C0, C1 and F5 to FF never
        // occur, so they get length 0 and are escaped.
        size_t length = c < 0x80                 ? 1
                        : c >= 0xC2 && c <= 0xDF ? 2
                        : c >= 0xE0 && c <= 0xEF ? 3
                        : c >= 0xF0 && c <= 0xF4 ? 4
                                                 : 0;
        for (size_t k = 1; k < length; ++k) {
            // A sequence cut off by the end of the text, or broken by a byte outside 80 to BF,
            // falls back to length 0, which also ends this loop.
            if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) {
                length = 0;
            }
        }
        if (length == 0 || c < 0x20 || c == 0x7F) {
            // The four characters of an escape and the terminating null fill hex exactly: byte 1B
            // becomes \x1B.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
            ++i;
        } else {
            if (c == '\\') {
                out += '\\';
            }
            out.append(s, i, length);
            i += length;
        }
    }
    return out;
}

// Columns a terminal gives printable UTF-8 text: two for the wide East Asian characters,
// none for combining marks, one for the rest.
int DisplayWidth(std::string_view s) {
    // Expects text that Printable has made: the length is taken from the lead byte without a
    // check, so raw bytes would be miscounted.
    int width = 0;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // The mask keeps the payload bits of the lead byte: 1F for two bytes, 0F for three, 07 for
        // four. C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9, which is one column wide.
        uint32_t cp = length == 1 ? c : c & (0x7F >> length);
        for (size_t k = 1; k < length && i + k < s.size(); ++k) {
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        i += length;
        // Besides the combining marks, the zero-width characters and direction marks from 200B to
        // 200F take no column.
        if ((cp >= 0x300 && cp <= 0x36F) || (cp >= 0x200B && cp <= 0x200F)) {
            continue;
        }
        const bool wide = (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) ||
                          (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
                          (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
                          (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x1F300 && cp <= 0x1FAFF) ||
                          (cp >= 0x20000 && cp <= 0x3FFFD);
        width += wide ? 2 : 1;
    }
    return width;
}

// Rows printed in columns at least as wide as given, wider where a cell needs it, so the
// columns line up whatever the cells hold. Cells are printed as Printable makes them.
class Table {
  public:
    explicit Table(std::vector<int> widths) : m_widths(std::move(widths)) {}
    void Add(const std::vector<std::string>& cells) {
        std::vector<std::string> row;
        for (size_t c = 0; c < cells.size(); ++c) {
            // Escaped before it is measured, because \x1B fills four columns. Callers pass raw
            // text; text already escaped would have its backslashes doubled a second time.
            row.push_back(Printable(cells[c]));
            // A column beyond the widths given starts at 0 and gets its width from its cells, so a
            // row may be longer than the constructor was told.
            if (c >= m_widths.size()) {
                m_widths.push_back(0);
            }
            m_widths[c] = std::max(m_widths[c], DisplayWidth(row.back()));
        }
        m_rows.push_back(std::move(row));
    }
    // Every row waits for this call, since a later Add may still widen a column.
    void Print() const {
        for (const std::vector<std::string>& row : m_rows) {
            std::string line;
            for (size_t c = 0; c < row.size(); ++c) {
                line += row[c];
                if (c + 1 < row.size()) {
                    // Add keeps the column at least as wide as each of its cells, so the count is
                    // 1 or more and two columns never touch. In a column of width 5, the label A
                    // is followed by 5 - 1 + 1 = 5 blanks.
                    line.append(static_cast<size_t>(m_widths[c] - DisplayWidth(row[c]) + 1), ' ');
                }
            }
            // Removes the padding left before empty last cells. For a line of blanks alone the
            // search gives npos, and npos + 1 is 0, so the whole line is erased.
            line.erase(line.find_last_not_of(' ') + 1);
            std::printf("%s\n", line.c_str());
        }
    }

  private:
    // Grows in Add, in the number of columns as well as in their width, and never shrinks.
    std::vector<int> m_widths;
    // Cells already escaped; rows may differ in length.
    std::vector<std::vector<std::string>> m_rows;
};

// The columns of the VFO and channel tables: label, receive, transmit, decode, encode,
// bandwidth, power, then the step or the name.
Table RecordTable(const char* label, const char* last) {
    // Seven widths serve eight cells: the last column is created by the heading row in Add.
    Table table({5, 10, 10, 7, 7, 9, 5});
    table.Add({label, "Receive", "Transmit", "Decode", "Encode", "Bandwidth", "Power", last});
    return table;
}

// Code 0 means no tone and is answered here, so ToneName is asked only about other codes.
// AddRecord passes true for the Decode column and false for Encode.
std::string Tone(const CTavrikDoc& doc, int index, bool receive) {
    const int code = doc.Image().GetToneCode(index, receive);
    return code == 0 ? "off" : std::string(ToneName(code));
}

const char* OnOff(int on) {
    return on ? "on" : "off";
}

// A list position with its English name from the shipped language file, e.g. "1 (Auto)".
std::string Named(const char* section, int position) {
    // The list is read anew at each call. Positions count from 0, so 1 picks the second entry; a
    // position below 0 or past the end is printed as the bare number. The result is not escaped:
    // PrintOptions passes it through Printable, while AddRecord leaves that to Table.
    const std::vector<std::string> names =
        profile::ReadList(section, 30, ProgramFolder() + "/english.lang");
    std::string text = std::to_string(position);
    if (position >= 0 && position < static_cast<int>(names.size())) {
        text += " (" + names[position] + ")";
    }
    return text;
}

std::string OrDash(const std::string& text) {
    return text.empty() ? "-" : text;
}

void PrintModel(const CTavrikDoc& doc) {
    const int model = doc.FindModel();
    const std::vector<std::string> names = ReadFrequencyRangeTexts(doc.SettingsPath());
    const std::string name = model < static_cast<int>(names.size()) ? names[model] : "";
    std::printf("Model             %d%s%s\n", model, name.empty() ? "" : "  ",
                Printable(name).c_str());
    std::printf("Frequency limits  %s to %s MHz\n", doc.Image().GetLimitText(0).c_str(),
                doc.Image().GetLimitText(1).c_str());
    // The line is left out for an image with one band, which has no gap to show.
    if (doc.Image().IsTwoBand()) {
        std::printf("Gap between bands %s to %s MHz\n",
                    FormatFrequency(doc.Image().GapLow()).c_str(),
                    FormatFrequency(doc.Image().GapHigh()).c_str());
    }
}

// An option's value as show prints it: words in English, a list position with its name.
std::string OptionText(const fields::OptionField& f, int value) {
    switch (f.words) {
        case fields::Words::Seconds:
            return value == 0 ? "off" : std::to_string(30 * value) + " s";
        case fields::Words::OnOff:
            return OnOff(value);
        case fields::Words::List:
            return Named(f.list.data(), value);
        case fields::Words::Channel:
            return value == 0 ? "off" : std::to_string(value);
        default:
            return std::to_string(value);
    }
}

void PrintOptions(const CTavrikDoc& doc) {
    std::printf("\nOptions\n");
    for (const fields::OptionField& f : fields::Options()) {
        std::printf("  %-19s%s\n", std::string(f.showLabel).c_str(),
                    Printable(OptionText(f, fields::Get(doc.Image(), f))).c_str());
    }
}

void AddRecord(Table& table, const CTavrikDoc& doc, int index, const std::string& label, bool vfo) {
    const std::string rx = doc.Image().GetFreqText(index, true);
    // Without a receive frequency there is no record to show, so the row ends after the dash and
    // the other fields are not read. Table accepts the short row.
    if (rx.empty()) {
        table.Add({label, "-"});
        return;
    }
    // With the transmit side blank the encode tone has no use, so its cell shows a dash whatever
    // code is stored.
    const bool receiveOnly = doc.Image().IsTxBlank(index);
    // Stays empty for a channel without a name; Print then trims the blanks before it.
    std::string last;
    if (vfo) {
        last = Named("Step", doc.Image().GetStep(index));
    } else if (const std::string name = DecodeName(doc.Image().GetName(index).data());
               !name.empty()) {
        last = "\"" + name + "\"";  // quoted: a name may end in blanks
    }
    table.Add({label, rx, OrDash(doc.Image().GetTransmitText(index)), Tone(doc, index, true),
               receiveOnly ? "-" : Tone(doc, index, false),
               doc.Image().GetWide(index) ? "wide" : "narrow",
               doc.Image().GetHighPower(index) ? "high" : "low", last});
}

void PrintVfos(const CTavrikDoc& doc) {
    std::printf("\n");
    Table table = RecordTable("VFO", "Step");
    // The VFOs are records in the same image as the channels, under index values of their own, so
    // AddRecord can serve both tables.
    AddRecord(table, doc, kVfoA, "A", true);
    AddRecord(table, doc, kVfoB, "B", true);
    table.Print();
}

void PrintChannels(const CTavrikDoc& doc) {
    std::printf("\n");
    Table table = RecordTable("Ch", "Name");
    int programmed = 0;
    for (int n = 1; n <= kChannelCount; ++n) {
        // Empty channels are left out but the others keep their numbers, so the first column may
        // go from 3 to 7. Each row shown adds one to the count printed below the table.
        if (!doc.Image().IsRxEmpty(n)) {
            AddRecord(table, doc, n, std::to_string(n), false);
            ++programmed;
        }
    }
    table.Print();
    std::printf("(%d of %d channels programmed)\n", programmed, kChannelCount);
}

void PrintFm(const CTavrikDoc& doc) {
    // The word index counts from 1 here too: the tuned frequency is word 1 of its base, the
    // presets are words 1 to 15 of theirs.
    std::printf("\nFM radio          %s\n",
                OrDash(FmListText(doc.Image().GetWordBE(kFmFrequencyBase, 1))).c_str());
    std::printf("Preset  Frequency\n");
    for (int k = 1; k <= kPresets; ++k) {
        std::printf("%6d  %s\n", k,
                    OrDash(FmListText(doc.Image().GetWordBE(kFmPresetBase, k))).c_str());
    }
}

int RunShow(std::vector<std::string>& args) {
    if (args.size() != 1) {
        return Fail(args.empty() ? "show: no data file given" : "show: give exactly one data file",
                    2);
    }
    CTavrikDoc doc(SettingsPath());
    // The file is loaded before the first line is printed, so a failed load leaves no half table
    // on stdout.
    if (const Status loaded = doc.LoadFile(args[0]); !loaded) {
        return Fail(ErrorText(loaded.error()));
    }
    // Goes straight to printf and not through Table, so the name has to be escaped here.
    std::printf("File              %s\n", Printable(args[0]).c_str());
    PrintModel(doc);
    PrintOptions(doc);
    PrintVfos(doc);
    PrintChannels(doc);
    PrintFm(doc);
    return 0;
}

// RegisterCommand runs while the static objects are initialised, and that is what makes RunShow
// reachable: no function here calls it. The constant only gives that call a place to stand.
const bool registered = RegisterCommand({
    "show",
    "print the contents of a data file",
    "usage: tavrik-cli show FILE.8Q\n\n"
    "Prints the model and its frequency limits, the options, both VFOs, every\n"
    "programmed channel and the FM radio frequency and presets of a data file.\n"
    "The model table is read from setting.ini.\n",
    RunShow,
});

}  // namespace
}  // namespace tavrik::cli

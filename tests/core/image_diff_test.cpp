// SPDX-License-Identifier: GPL-3.0-or-later
// The field-by-field comparison: each kind of change is named by its field, every
// differing byte is reported somewhere, and the scope decides which bytes count.
#include "image/image_diff.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace tavrik {
namespace {

// A small programmed image: channels 1 and 12, both VFOs, options and FM words.
RadioImage BaseImage() {
    RadioImage image;
    // Whatever is not set below stays 0xFF. Channel 30, for instance, counts as empty, and the key
    // beep, which has no setter call here, reads as on.
    image.MutableBytes().fill(0xFF);
    image.SetLimits({13600000, 48000000, 17400000, 40000000});
    // The band edges in MHz, two digits to a half byte pair and low byte first: 60 13 is 136.0, 40
    // 17 is 174.0, 00 40 is 400.0 and 00 48 is 480.0.
    const uint8_t bands[8] = {0x60, 0x13, 0x40, 0x17, 0x00, 0x40, 0x00, 0x48};
    image.SetBandIdent(kBandIdentAt, bands, 8);
    // The VFOs are records like the channels, reached through the same setters with their own
    // index.
    for (int index : {1, 12, kVfoA, kVfoB}) {
        // Comes before the setters so that they write onto a reset record. The cases below rely on
        // tones off, wide and high power, which no setter in this loop writes.
        image.ResetRecordFields(index);
        image.SetFreqText(index, true, "145.12500");
        // Stored although shift 0 does not use it. The offset direction case only changes the
        // shift and then gets 145.12500 + 0.60000 = 145.72500.
        image.SetFreqText(index, false, "000.60000");
        image.SetShift(index, 0);
        image.SetStep(index, 0);
    }
    image.SetName(12, EncodeName("RPT"));
    image.SetSquelch(3);
    image.SetTxLimit(2);
    image.SetBackLight(1);
    image.SetChannelFlag(0);
    // Index 100 is 10.0 MHz above 65.0, so it reads as 75M0. Preset k gets 10 * k, which makes
    // preset 3 read as 68M0.
    image.SetWordBE(kFmFrequencyBase, 1, 100);
    for (int k = 1; k <= kFmPresetCount; ++k) {
        image.SetWordBE(kFmPresetBase, k, 10 * k);
    }
    // Has to follow the record edits, because the index bytes are derived from which channels are
    // in use. Channel n owns bit n - 1, so channels 1 and 12 give 01 08.
    image.UpdateImageIndexes();
    return image;
}

// Turns a comparison into English lines in the order CompareImages reports them, so the expected
// lists check the order as well as the wording.
std::vector<std::string> Lines(const RadioImage& a, const RadioImage& b,
                               CompareScope scope = CompareScope::File) {
    std::vector<std::string> lines;
    for (const Difference& d : CompareImages(a, b, scope)) {
        lines.push_back(DescribeDifference(d, EnglishDiffWord));
    }
    return lines;
}

TEST(ImageDiff, EachChangeIsNamedByItsField) {
    const struct {
        const char* what;
        std::function<void(RadioImage&)> change;
        std::vector<std::string> expected;
    } cases[] = {
        {"receive frequency",
         [](RadioImage& im) { im.SetFreqText(12, true, "146.00000"); },
         {"channel 12 receive frequency: 145.12500 -> 146.00000",
          "channel 12 transmit frequency: 145.12500 -> 146.00000"}},
        {"offset direction",
         [](RadioImage& im) { im.SetShift(1, 2); },
         {"channel 1 transmit frequency: 145.12500 -> 145.72500"}},
        {"tones, with the polarity bit",
         [](RadioImage& im) {
             im.SetToneCode(1, true, 1);
             // Code 200 is stored as byte 96 plus a polarity bit elsewhere in the record, yet it
             // must come out as one line.
             im.SetToneCode(1, false, 200);
         },
         {"channel 1 receive tone: off -> 67.0", "channel 1 transmit tone: off -> D261I"}},
        {"bandwidth and power",
         [](RadioImage& im) {
             im.SetWide(12, 0);
             im.SetHighPower(12, 0);
         },
         {"channel 12 bandwidth: wide -> narrow", "channel 12 power: high -> low"}},
        {"name",
         [](RadioImage& im) { im.SetName(12, EncodeName("AB-1")); },
         {"channel 12 name: RPT -> AB-1"}},
        {"a channel emptied",
         [](RadioImage& im) {
             im.SetFreqText(12, true, "");
             // Without this call the index line would be missing. Channel 12 is bit 11, so the
             // second index byte goes from 08 to 00. The trailing F8 does not change: 99 channels
             // use only the three lowest bits of that byte.
             im.UpdateImageIndexes();
         },
         {"channel 12 receive frequency: 145.12500 -> (empty)",
          "channel 12 transmit frequency: 145.12500 -> (empty)",
          "index bytes channels in use (0x7D0-0x7DC): 01 08 00 00 00 00 00 00 00 00 00 00 F8 -> "
          "01 00 00 00 00 00 00 00 00 00 00 00 F8"}},
        {"VFO step", [](RadioImage& im) { im.SetStep(kVfoB, 3); }, {"VFO B step: 5K -> 12.5K"}},
        {"options",
         [](RadioImage& im) {
             // The setters run in another order than the expected lines: the back light is changed
             // third but reported last.
             im.SetSquelch(5);
             im.SetTxLimit(0);
             im.SetBackLight(2);
             im.SetChannelFlag(1);
             im.SetKeyBeep(0);
         },
         {"option squelch: 3 -> 5", "option transmit time limit: 60 s -> off",
          "option channel flag: off -> on", "option key beep: on -> off",
          "option back light: auto -> on"}},
        {"FM frequency and a preset",
         [](RadioImage& im) {
             im.SetWordBE(kFmFrequencyBase, 1, 101);
             im.SetWordBE(kFmPresetBase, 3, 0xFFFF);
         },
         {"FM frequency: 75M0 -> 75M1", "FM preset 3: 68M0 -> (empty)"}},
        {"model, listed first",
         [](RadioImage& im) {
             const uint8_t one[8] = {0x00, 0x40, 0x00, 0x48, 0x00, 0x40, 0x00, 0x48};
             // Both band pairs now read 400-480. The squelch is changed as well, to prove that the
             // model line comes ahead of the options.
             im.SetBandIdent(kBandIdentAt, one, 8);
             im.SetSquelch(4);
         },
         {"model: 136-174 MHz, 400-480 MHz (6013401700400048) -> 400-480 MHz, 400-480 MHz "
          "(0040004800400048)",
          "option squelch: 3 -> 4"}},
        {"a byte no field uses",
         [](RadioImage& im) { im.MutableBytes()[0x650] = 0x12; },
         {"byte 0x650: FF -> 12"}},
        {"an unused record byte of a channel",
         [](RadioImage& im) { im.MutableBytes()[RecordOffset(12) + kStepByte] = 0x07; },
         {"byte 0x0CB (channel 12): 00 -> 07"}},
    };
    const RadioImage base = BaseImage();
    for (const auto& c : cases) {
        // A fresh copy for each case, so that no change carries over into the next one.
        RadioImage changed = base;
        c.change(changed);
        EXPECT_EQ(Lines(base, changed), c.expected) << c.what;
    }
    EXPECT_TRUE(CompareImages(base, base, CompareScope::File).empty());
}

TEST(ImageDiff, BytesOfAnEmptyChannelAndRunsOfRawBytesAreReportedByAddress) {
    const RadioImage base = BaseImage();
    RadioImage changed = base;
    // Channel 30 is empty on both sides: its tone byte means nothing, but it differs.
    changed.MutableBytes()[RecordOffset(30) + kRxToneByte] = 0x05;
    // A run of unused bytes crossing a record boundary gives one line per record.
    for (int at = 0x6FC; at < 0x704; ++at) {
        // Record boundaries fall on multiples of 16, so 0x700 starts a new record and the run of
        // eight bytes splits into four and four.
        changed.MutableBytes()[at] = 0;
    }
    EXPECT_EQ(Lines(base, changed),
              (std::vector<std::string>{"byte 0x1E4 (channel 30): FF -> 05",
                                        "bytes 0x6FC-0x6FF: FF FF FF FF -> 00 00 00 00",
                                        "bytes 0x700-0x703: FF FF FF FF -> 00 00 00 00"}));
}

TEST(ImageDiff, TheRadioScopeLooksOnlyAtTheBytesThatTravel) {
    const RadioImage base = BaseImage();
    RadioImage changed = base;
    // 0x800 is the first byte outside the Radio scope; 0x7FF, changed further down, is the last
    // one inside it.
    changed.MutableBytes()[0x800] = 0x01;
    changed.MutableBytes()[0xFFF] = 0x02;
    EXPECT_TRUE(CompareImages(base, changed, CompareScope::Radio).empty());
    EXPECT_EQ(Lines(base, changed, CompareScope::File),
              (std::vector<std::string>{"byte 0x800: FF -> 01", "byte 0xFFF: FF -> 02"}));
    changed.MutableBytes()[0x7FF] = 0x03;
    EXPECT_EQ(Lines(base, changed, CompareScope::Radio),
              (std::vector<std::string>{"byte 0x7FF: FF -> 03"}));
}

// Whatever byte a radio stores wrongly, a read-back comparison must say so: no field may
// swallow a difference that does not change how it reads.
TEST(ImageDiff, EveryDifferingByteIsReported) {
    const RadioImage base = BaseImage();
    // A fixed seed flips the same bits on every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int at = 0; at < kRadioBytes; ++at) {
        RadioImage changed = base;
        const uint8_t flip = static_cast<uint8_t>(1u << (random() % 8));
        // Exclusive or with a single set bit changes the byte whatever it held, so there is a
        // difference to find at every address.
        changed.MutableBytes()[at] ^= flip;
        const std::vector<Difference> found = CompareImages(base, changed, CompareScope::Radio);
        // Stops at the first silent byte and names it, since the search below would have nothing
        // to look through.
        ASSERT_FALSE(found.empty()) << "byte " << at;
        bool named = false;
        for (const Difference& d : found) {
            // A channel or VFO difference may describe a value made from several bytes, so it
            // counts for any byte of its record: byte 0x0CB belongs to record 203 / 16 = 12. Other
            // differences must cover the byte with their own address range, whose end is
            // exclusive.
            const bool inRecord =
                (d.area == Difference::Area::Channel || d.area == Difference::Area::Vfo) &&
                at / kRecordSize == d.index;
            named = named || inRecord || (at >= d.address && at < d.address + d.length);
        }
        EXPECT_TRUE(named) << "byte " << at;
    }
}

TEST(ImageDiff, WordsComeFromTheGivenLookup) {
    const RadioImage base = BaseImage();
    RadioImage changed = base;
    changed.SetWide(1, 0);
    // Marks each word that went through the lookup, so a built-in English word slipping into the
    // text would stand out without brackets. The channel number is not a word and stays bare.
    const auto words = [](std::string_view key) { return "<" + std::string(key) + ">"; };
    const std::vector<Difference> found = CompareImages(base, changed, CompareScope::File);
    // Must stop the test on a mismatch, because the next line reads the first element.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(DescribeDifference(found[0], words), "<channel> 1 <bandwidth>: <wide> -> <narrow>");
}

TEST(ImageDiff, BuiltInWordsNameEveryKeyAndListValue) {
    // Walks the whole word table, so an entry whose key leads to another entry's word is caught.
    for (const DiffWordEntry& w : DiffWordTable()) {
        EXPECT_EQ(EnglishDiffWord(w.key), w.english) << w.key;
    }
    // List values use the list name, a colon and an index counted from 0. A key that cannot be
    // resolved, with an index past the end or none at all, comes back unchanged instead of as an
    // empty text.
    struct Case {
        const char* key;
        const char* english;
    } cases[] = {
        {"squelch", "squelch"},  // an option's name is its row's
        {"show_channel", "channel display"},
        {"ScanMode:1", "carrier operated"},
        {"Step:5", "50K"},
        {"Step:6", "Step:6"},  // past the list: the key stands for itself
        {"Step:", "Step:"},
        {"no_such_word", "no_such_word"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EnglishDiffWord(c.key), c.english) << c.key;
    }
}

}  // namespace
}  // namespace tavrik

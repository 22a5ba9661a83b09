// SPDX-License-Identifier: GPL-3.0-or-later
// The field table walked row by row: each field reads back what was written through its
// codec, a write touches its own bits and nothing else, and every key it names is in both
// language files, so a new row cannot break a neighbour or show a missing text.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "i18n/profile.h"
#include "image/channel_columns.h"
#include "image/fields.h"
#include "image/image_diff.h"
#include "image/radio_image.h"
#include "image/step_name.h"

namespace tavrik {
namespace {

// Checks the table of option and VFO fields against a radio image. The helpers build a random
// image, work out which bits a field may change and compare two images under that mask. The
// round-trip tests write each value into a fresh copy of one background, read it back and then
// look for stray changes. The later tests compare rows with one another and look up their keys in
// the language files. The seeds are fixed, so a failure repeats on the next run.
RadioImage RandomImage(unsigned seed) {
    std::mt19937 random(seed);
    ImageBytes bytes;
    for (uint8_t& b : bytes) {
        b = static_cast<uint8_t>(random());
    }
    return RadioImage(bytes);
}

// The bits a write of the field may change: its mask at its offset; a tone also its byte.
std::array<uint8_t, kImageSize> OwnBits(int base, int offset, uint8_t mask, fields::Codec codec) {
    // A zero byte here means that nothing in that byte may change. A tone owns its whole code
    // byte, and its mask applies to the flags byte of the same record.
    std::array<uint8_t, kImageSize> own{};
    if (codec == fields::Codec::Tone) {
        own[base + offset] = 0xFF;
        own[base + kFlagsByte] |= mask;
    } else {
        own[base + offset] = mask;
    }
    return own;
}

void ExpectOnlyOwnBits(const RadioImage& before, const RadioImage& after,
                       const std::array<uint8_t, kImageSize>& own, const std::string& what) {
    for (int at = 0; at < kImageSize; ++at) {
        // The xor leaves the changed bits and the inverted mask drops the permitted ones. With
        // 0x5A before and 0x5E after, bit 0x04 changed: an own mask of 0x04 gives 0 and passes, an
        // own mask of 0x08 gives 0x04 and fails.
        EXPECT_EQ((before[at] ^ after[at]) & ~own[at], 0)
            << what << " changed bits of byte 0x" << std::hex << at << " that are not its own";
    }
}

TEST(FieldTable, EveryOptionRoundTripsAndTouchesOnlyItsBits) {
    for (const fields::OptionField& f : fields::Options()) {
        for (unsigned seed = 1; seed <= 3; ++seed) {
            const RadioImage base = RandomImage(seed);
            for (int value = 0; value <= f.max; ++value) {
                // Each value starts from the untouched background, so a bit spoiled by an earlier
                // value cannot hide in the comparison.
                RadioImage image = base;
                fields::Set(image, f, value);
                const std::string what = std::string(f.id) + " = " + std::to_string(value);
                EXPECT_EQ(fields::Get(image, f), value) << what;
                ExpectOnlyOwnBits(base, image, OwnBits(0, f.offset, f.mask, f.codec), what);
            }
        }
    }
}

TEST(FieldTable, StoredValuesAboveTheLargestReadAsTheRadioReadsThem) {
    for (const fields::OptionField& f : fields::Options()) {
        if (f.codec != fields::Codec::Number) {
            continue;
        }
        RadioImage image;
        image.MutableBytes()[f.offset] = f.mask;  // every bit of the field set
        // Shifting the mask down by its trailing zeros gives the largest number the bits can hold:
        // 0xC0 >> 6 is 3. If the row's max is 2, the stored 3 must read as its overflow value; if
        // max is 3, it reads as 3. A row needs a non-zero mask for this shift to be defined.
        const int all = f.mask >> std::countr_zero(static_cast<unsigned>(f.mask));
        EXPECT_EQ(fields::Get(image, f), all > f.max ? f.overflow : all) << f.id;
    }
}

TEST(FieldTable, VfoFieldsRoundTripOnBothRecordsAndTouchOnlyTheirBits) {
    for (const fields::VfoField& f : fields::VfoFields()) {
        if (f.codec == fields::Codec::Frequency) {
            continue;  // a text, through the VFO rules
        }
        for (int record : {kVfoA, kVfoB}) {
            // The record number serves as the seed, so the two VFO records are tried on different
            // backgrounds.
            const RadioImage base = RandomImage(static_cast<unsigned>(record));
            for (int value = 0; value <= f.max; ++value) {
                RadioImage image = base;
                fields::Set(image, record, f, value);
                const std::string what = std::string(f.id) + " of record " +
                                         std::to_string(record) + " = " + std::to_string(value);
                ASSERT_EQ(fields::Get(image, record, f), value) << what;
                ExpectOnlyOwnBits(base, image,
                                  OwnBits(RecordOffset(record), f.byte, f.mask, f.codec), what);
            }
        }
    }
}

// The option accessors are the rows under their old names: each getter and setter pair
// must reach the row of the same field. (A field added later needs no accessor.)
TEST(FieldTable, OptionAccessorsAreTheirRows) {
    // Member pointers let one loop drive all the pairs. A wrong pairing of id and accessor shows
    // up as a difference between the two images below.
    struct Case {
        const char* id;
        int (RadioImage::*get)() const;
        void (RadioImage::*set)(int);
    } cases[] = {
        {"squelch", &RadioImage::GetSquelch, &RadioImage::SetSquelch},
        {"vox", &RadioImage::GetVox, &RadioImage::SetVox},
        {"tx_limit", &RadioImage::GetTxLimit, &RadioImage::SetTxLimit},
        {"channel_flag", &RadioImage::GetChannelFlag, &RadioImage::SetChannelFlag},
        {"busy_lock", &RadioImage::GetBusyLock, &RadioImage::SetBusyLock},
        {"key_beep", &RadioImage::GetKeyBeep, &RadioImage::SetKeyBeep},
        {"show_channel", &RadioImage::GetShowChannel, &RadioImage::SetShowChannel},
        {"power_save", &RadioImage::GetPowerSave, &RadioImage::SetPowerSave},
        {"priority_scan", &RadioImage::GetPriorityScan, &RadioImage::SetPriorityScan},
        {"scan_mode", &RadioImage::GetScanMode, &RadioImage::SetScanMode},
        {"back_light", &RadioImage::GetBackLight, &RadioImage::SetBackLight},
        {"priority_channel", &RadioImage::GetPriorityChannel, &RadioImage::SetPriorityChannel},
    };
    for (const Case& c : cases) {
        const fields::OptionField* f = fields::FindOption(c.id);
        ASSERT_NE(f, nullptr) << c.id;
        // Both images start equal, one is written through the accessor and the other through the
        // row. Comparing them whole also catches an accessor that reaches the right field but
        // disturbs another byte.
        RadioImage viaAccessor = RandomImage(7);
        RadioImage viaRow = viaAccessor;
        (viaAccessor.*c.set)(f->max);
        fields::Set(viaRow, *f, f->max);
        EXPECT_EQ(viaAccessor, viaRow) << c.id;
        EXPECT_EQ((viaAccessor.*c.get)(), f->max) << c.id;
    }
}

TEST(FieldTable, RowsAreUniqueAndTheirControlsDistinct) {
    std::set<std::string_view> ids;
    std::set<int> controls;
    std::set<std::pair<fields::Place, int>> places;
    // Collects the bits claimed so far for each byte. Two options may share a byte, for example
    // with masks 0x01 and 0x02, but a common bit fails on the second row.
    std::array<uint8_t, kImageSize> taken{};
    for (const fields::OptionField& f : fields::Options()) {
        EXPECT_EQ(taken[f.offset] & f.mask, 0) << f.id << " shares bits with another option";
        taken[f.offset] |= f.mask;
        EXPECT_TRUE(ids.insert(f.id).second) << f.id;
        EXPECT_TRUE(places.insert({f.place, f.row}).second) << f.id << " shares its grid row";
        for (int id : {f.labelId, f.controlId}) {
            // Id 0 stands for no control and may repeat, so the test for 0 comes first and keeps
            // it out of the set.
            EXPECT_TRUE(id == 0 || controls.insert(id).second) << f.id << " control " << id;
        }
        EXPECT_FALSE(f.showLabel.empty()) << f.id;
        // The size counts bytes, not characters.
        EXPECT_LE(f.showLabel.size(), 18u) << f.id << " would push its value out of the column";
    }
    for (const fields::VfoField& f : fields::VfoFields()) {
        for (size_t side = 0; side < 2; ++side) {
            for (int id : {f.labelIds[side], f.controlIds[side]}) {
                // The VFO ids go into the same set as the option ids, so a clash between the two
                // tables fails as well. Here 0 has no exemption: a second 0 would be reported as a
                // duplicate.
                EXPECT_TRUE(controls.insert(id).second) << f.id << " control " << id;
            }
        }
    }
}

// ---- Keys in both language files

std::string Resource(const char* name) {
    // The path leads to the source tree, so the tests read the files as they stand there.
    return std::string(TAVRIK_SOURCE_DIR) + "/res/" + name;
}

// The default is empty, so a missing key and a key without text both give size 0 and fail alike.
void ExpectKey(const char* section, std::string_view key, const std::string& what) {
    for (const char* file : {"english.lang", "chinese.lang"}) {
        EXPECT_GT(profile::ReadString(section, std::string(key), "", 1000, Resource(file)).size(),
                  0u)
            << "[" << section << "] " << key << " (" << what << ") missing in " << file;
    }
}

TEST(FieldTable, EveryKeyOfTheTableIsInBothLanguageFiles) {
    for (const fields::OptionField& f : fields::Options()) {
        const std::string what(f.id);
        ExpectKey("String", f.nameKey, what);
        if (!f.stepKey.empty()) {
            ExpectKey("String", f.stepKey, what);
        }
        for (int id : {f.labelId, f.controlId}) {
            // A list's own number names no text; its label and a check box do.
            const bool named = id == f.labelId || f.labelId == 0;
            if (id != 0 && named) {
                ExpectKey("Resource", std::to_string(id), what);
            }
        }
        if (f.words == fields::Words::List) {
            // A list section needs one entry for each value from 0 to max, keyed by the number: a
            // max of 2 needs the keys 0, 1 and 2.
            for (int value = 0; value <= f.max; ++value) {
                ExpectKey(f.list.data(), std::to_string(value), what);
            }
        }
    }
    for (const fields::VfoField& f : fields::VfoFields()) {
        ExpectKey("String", f.stepKey, std::string(f.id));
        for (int id : f.labelIds) {
            ExpectKey("Resource", std::to_string(id), std::string(f.id));
        }
    }
    for (const DiffWordEntry& w : DiffWordTable()) {
        ExpectKey("String", w.textKey, std::string(w.key));
    }
}

TEST(FieldTable, EveryStepKindHasItsTextInBothLanguageFiles) {
    std::set<std::string_view> keys;
    for (const StepKind& kind : AllStepKinds()) {
        ExpectKey("String", kind.key, std::string(kind.english));
        keys.insert(kind.key);
        // The English file says what the built-in text says, so that an older file and the
        // shipped one name a step alike.
        EXPECT_EQ(profile::ReadString("String", std::string(kind.key), "", 1000,
                                      Resource("english.lang")),
                  kind.english)
            << kind.key;
    }
    // Guards against a list of step kinds that comes back empty or much too short, which the loop
    // above would pass without a single failure.
    EXPECT_GT(keys.size(), 50u);
}

}  // namespace
}  // namespace tavrik

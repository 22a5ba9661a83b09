// SPDX-License-Identifier: GPL-3.0-or-later
#include "image/fields.h"

#include <bit>
#include <cassert>

#include "image/radio_image.h"

namespace tavrik::fields {
namespace {

// Moves values between the image bytes and the rows that describe the fields. Get and Set take a
// row, supply the base offset (0 for an option, the record's start for a VFO field) and leave the
// bit work to Read and Write, which share Shift to line a value up with its mask. Frequencies are
// not handled by these codecs. DiffValue then turns an option's number into the words of a
// comparison.
int Shift(uint8_t mask) {
    return std::countr_zero(static_cast<unsigned>(mask));
}

bool Inside(int at) {
    return at >= 0 && at < kImageSize;
}

std::string Word(std::string_view key) {
    return "{" + std::string(key) + "}";
}

}  // namespace

int Read(const ImageBytes& bytes, int base, int offset, uint8_t mask, Codec codec, int max,
         int overflow) {
    const int at = base + offset;
    if (!Inside(at)) {
        return 0;
    }
    switch (codec) {
        case Codec::Number: {
            // The mask needs at least one bit set: for zero, Shift gives 32, too far to shift an
            // int.
            const int v = (bytes[at] & mask) >> Shift(mask);
            // The row decides how an excess value reads: a stored back light of 3 becomes 2, a
            // priority channel above the channel count becomes 0, off.
            return v > max ? overflow : v;
        }
        case Codec::Switch:
            return (bytes[at] & mask) ? 1 : 0;
        case Codec::Tone: {
            // For a tone the mask belongs to the record's flags byte, not to the tone byte, so the
            // flags are found from base.
            const int flags = base + kFlagsByte;
            return ToneCodeFromByte(bytes[at], Inside(flags) && (bytes[flags] & mask) != 0);
        }
        case Codec::Frequency:
            break;
    }
    assert(false && "a frequency field is read as text");
    return 0;
}

void Write(ImageBytes& bytes, int base, int offset, uint8_t mask, Codec codec, int value) {
    const int at = base + offset;
    if (!Inside(at)) {
        return;
    }
    uint8_t& byte = bytes[at];
    switch (codec) {
        case Codec::Number:
            // The other bits of the byte belong to other fields and are kept. The value is cut to
            // the mask but not held to the row's max.
            byte = static_cast<uint8_t>((byte & ~mask) | ((value << Shift(mask)) & mask));
            return;
        case Codec::Switch:
            byte = static_cast<uint8_t>(value != 0 ? (byte | mask) : (byte & ~mask));
            return;
        case Codec::Tone: {
            const int flags = base + kFlagsByte;
            bool inverted = false;
            ToneCodeToByte(value, &byte, &inverted);
            // The bit is cleared as well as set; otherwise going from D023I to D023N, both byte
            // 51, would leave the tone inverted.
            if (Inside(flags)) {
                bytes[flags] =
                    static_cast<uint8_t>(inverted ? (bytes[flags] | mask) : (bytes[flags] & ~mask));
            }
            return;
        }
        case Codec::Frequency:
            break;
    }
    assert(false && "a frequency field is written as text");
}

int Get(const RadioImage& image, const OptionField& f) {
    return Read(image.Bytes(), 0, f.offset, f.mask, f.codec, f.max, f.overflow);
}

void Set(RadioImage& image, const OptionField& f, int value) {
    Write(image.MutableBytes(), 0, f.offset, f.mask, f.codec, value);
}

int Get(const RadioImage& image, int record, const VfoField& f) {
    // The record is checked before its offset is computed; a number that is no record reads as 0,
    // and Set ignores it.
    if (!RadioImage::IsRecord(record)) {
        return 0;
    }
    return Read(image.Bytes(), RecordOffset(record), f.byte, f.mask, f.codec, f.max, f.overflow);
}

void Set(RadioImage& image, int record, const VfoField& f, int value) {
    if (RadioImage::IsRecord(record)) {
        Write(image.MutableBytes(), RecordOffset(record), f.byte, f.mask, f.codec, value);
    }
}

std::string DiffValue(const OptionField& f, int value) {
    switch (f.words) {
        case Words::Seconds:
            // A transmit limit of 3 reads "90 s".
            return value == 0 ? Word("off") : std::to_string(30 * value) + " s";
        case Words::OnOff:
            return Word(value != 0 ? "on" : "off");
        case Words::List:
            return Word(std::string(f.list) + ":" + std::to_string(value));
        case Words::Channel:
            return value == 0 ? Word("off") : std::to_string(value);
        // Plain numbers such as squelch end here; the option rows use no tone, frequency, power or
        // bandwidth words.
        default:
            return std::to_string(value);
    }
}

int ValueCount(const OptionField& f) {
    return f.max + 1;
}

}  // namespace tavrik::fields

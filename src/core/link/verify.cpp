// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/verify.h"

#include <cstdlib>
#include <string_view>

#include "i18n/language.h"
#include "image/channel_columns.h"
#include "image/layout.h"

namespace tavrik {
namespace {

// The bytes of a hex text of the comparison ("FF 00 12"), as many as it shows.
std::vector<int> HexBytes(const std::string& text) {
    std::vector<int> bytes;
    const char* p = text.c_str();
    char* end = nullptr;
    for (long value = std::strtol(p, &end, 16); end != p; value = std::strtol(p, &end, 16)) {
        bytes.push_back(static_cast<int>(value));
        p = end;
    }
    return bytes;
}

// The field of a channel record that the differing bits of one byte belong to (`at` from
// the start of the record); nullptr for bits of several fields or of none, and for the
// step byte, which channel records do not use.
const char* ChannelFieldOf(int at, int changedBits) {
    const columns::ColumnInfo* column = columns::ColumnOfBits(at, changedBits);
    return column ? column->id.data() : nullptr;
}

// A run of bytes the comparison gives only by address lies in a channel that is empty on
// both sides, where it has no fields to compare. The record's layout still tells which
// field the bytes are, and that is what the user can look for: "channel 3 name (byte
// 0x03C)". Empty when the run is not one field of one channel.
std::string ChannelFieldPlace(const Difference& d, const DiffWords& words) {
    const int channel = d.address / kRecordSize;
    if (d.area != Difference::Area::Raw || channel < 1 || channel > kChannelCount || d.length < 1 ||
        (d.address + d.length - 1) / kRecordSize != channel) {
        return {};
    }
    const std::vector<int> before = HexBytes(d.before);
    const std::vector<int> after = HexBytes(d.after);
    if (before.size() != static_cast<size_t>(d.length) || after.size() != before.size()) {
        return {};
    }
    const char* field = nullptr;
    for (int i = 0; i < d.length; ++i) {
        const char* here =
            ChannelFieldOf((d.address + i) % kRecordSize,
                           before[static_cast<size_t>(i)] ^ after[static_cast<size_t>(i)]);
        if (here == nullptr || (field != nullptr && std::string_view(here) != field)) {
            return {};
        }
        field = here;
    }
    const std::string address = AddressText(d.address, d.length);
    return words("channel") + " " + std::to_string(channel) + " " + words(field) + " (" +
           words(d.length > 1 ? "bytes" : "byte") + " " + address + ")";
}

// A reason put inside the sentence of another message, which ends it: without its own
// full stop, Latin or Chinese.
std::string WithoutFullStop(std::string text) {
    constexpr std::string_view kChineseStop = "\xE3\x80\x82";
    for (;;) {
        if (!text.empty() && (text.back() == '.' || text.back() == ' ')) {
            text.pop_back();
        } else if (text.ends_with(kChineseStop)) {
            text.resize(text.size() - kChineseStop.size());
        } else {
            return text;
        }
    }
}

}  // namespace

std::string VerifyDetails(const std::vector<Difference>& differences, const DiffWords& words) {
    std::string text;
    for (size_t i = 0; i < differences.size() && i < kVerifyNamed; ++i) {
        if (!text.empty()) {
            text += "; ";
        }
        const Difference& d = differences[i];
        const std::string place = ChannelFieldPlace(d, words);
        text += place.empty() ? DescribeDifference(d, words)
                              : place + ": " + DescribeValue(d.before, words) + " -> " +
                                    DescribeValue(d.after, words);
    }
    return text;
}

Error VerifyError(const std::vector<Difference>& differences, const DiffWords& words) {
    return Error(ErrorCode::BadContent, "IDS_ERR_LINK_VERIFY",
                 "Verification failed: the radio does not hold what was written (written -> "
                 "read back): %1 (%2 in all).",
                 {VerifyDetails(differences, words), std::to_string(differences.size())});
}

Error VerifyReadError(const Error& reason) {
    return Error(ErrorCode::Io, "IDS_ERR_LINK_VERIFYREAD",
                 "Verification failed: the write went through, but reading the radio back "
                 "failed: %1.",
                 {WithoutFullStop(ErrorText(reason))});
}

}  // namespace tavrik

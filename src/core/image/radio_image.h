// SPDX-License-Identifier: GPL-3.0-or-later
// The radio image: the 4096 bytes of the radio's memory and every field operation on them,
// with the frequency limits of the current model that storing a receive frequency snaps to.
//
// index: 1..99 channel, 121 VFO B, 122 VFO A. receive: true = rxFreq / rxTone / bit 3,
// false = offset / txTone / bit 5. Getters clamp out-of-range bytes as the radio reads
// them; setters store the low byte of their argument (a bit setter sets the bit for any
// non-zero argument). A record index outside the image is a caller's fault: it asserts in
// a debug build; otherwise the getter returns the neutral value and the setter does nothing.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "image/codecs.h"
#include "image/layout.h"

namespace tavrik {

using RecordBytes = std::array<uint8_t, kRecordSize>;
using BandIdentBytes = std::array<uint8_t, kBandIdentSize>;

class RadioImage {
  public:
    RadioImage() = default;
    explicit RadioImage(const ImageBytes& bytes, const Limits& limits = {})
        : m_bytes(bytes), m_limits(limits) {}

    // ---- The bytes as they are. Images compare by their bytes alone.
    const ImageBytes& Bytes() const { return m_bytes; }
    operator const ImageBytes&() const { return m_bytes; }
    uint8_t operator[](size_t offset) const { return m_bytes[offset]; }
    const uint8_t* data() const { return m_bytes.data(); }
    ImageBytes::const_iterator begin() const { return m_bytes.begin(); }
    ImageBytes::const_iterator end() const { return m_bytes.end(); }
    static constexpr size_t size() { return kImageSize; }
    friend bool operator==(const RadioImage& a, const RadioImage& b) {
        return a.m_bytes == b.m_bytes;
    }
    friend bool operator==(const RadioImage& a, const ImageBytes& b) { return a.m_bytes == b; }

    // Raw access for whole-image work (a clear, a load, a test's fixture). Field edits go
    // through the operations below.
    ImageBytes& MutableBytes() { return m_bytes; }
    void Assign(const ImageBytes& bytes) { m_bytes = bytes; }

    // ---- Frequency limits of the current model, 10 Hz units (derived by the document).
    int32_t LowLimit() const { return m_limits.low; }
    int32_t HighLimit() const { return m_limits.high; }
    int32_t GapLow() const { return m_limits.gapLow; }
    int32_t GapHigh() const { return m_limits.gapHigh; }
    const Limits& GetLimits() const { return m_limits; }
    void SetLimits(const Limits& limits) { m_limits = limits; }
    bool IsTwoBand() const { return m_limits.gapLow != 0 || m_limits.gapHigh != 0; }

    // ---- Records
    static bool IsRecord(int index) { return index >= 0 && index < kRecordCount; }
    RecordBytes GetRecord(int index) const;
    void SetRecord(int index, const RecordBytes& record);

    bool IsRxEmpty(int index) const;
    bool IsOffsetEmpty(int index) const;
    bool IsTxBlank(int index) const;
    std::string GetFreqText(int index, bool receive) const;
    void SetFreqText(int index, bool receive, std::string_view text);
    std::string GetLimitText(int which) const;
    int CheckFrequency(std::string_view text) const;
    int GetToneCode(int index, bool receive) const;
    void SetToneCode(int index, bool receive, int toneCode);
    bool IsDcsInverted(int index, bool receive) const;
    void SetDcsInverted(int index, bool receive, int on);
    int GetShift(int index) const;
    void SetShift(int index, int direction);
    int GetWide(int index) const;
    void SetWide(int index, int on);
    int GetHighPower(int index) const;
    void SetHighPower(int index, int on);
    NameBytes GetName(int index) const;
    void SetName(int index, const NameBytes& name);
    int GetNamePresent(int index) const;
    void SetNamePresent(int index, int on);  // bit 4 of flags
    int GetStep(int index) const;
    void SetStep(int index, int value);
    // The tones, flags and name of an emptied channel; the frequency fields are untouched.
    void ResetRecordFields(int index);

    // Direction and offset that give transmit frequency tx from receive frequency rx (both in
    // 10 Hz units): minus when tx is lower, plus when higher, none with a zero offset when equal.
    void SetTransmitOffset(int index, int32_t rx, int32_t tx);
    // The transmit frequency text of a record as the table shows it (empty when receive-only).
    std::string GetTransmitText(int index) const;

    // ---- Option bytes
    int GetSquelch() const;
    void SetSquelch(int value);
    int GetVox() const;
    void SetVox(int value);
    int GetTxLimit() const;
    void SetTxLimit(int value);
    int GetChannelFlag() const;
    void SetChannelFlag(int on);
    int GetBusyLock() const;
    void SetBusyLock(int on);
    int GetKeyBeep() const;
    void SetKeyBeep(int on);
    int GetShowChannel() const;
    void SetShowChannel(int on);
    int GetPowerSave() const;
    void SetPowerSave(int on);
    int GetPriorityScan() const;
    void SetPriorityScan(int on);
    int GetScanMode() const;
    void SetScanMode(int on);
    int GetBackLight() const;
    void SetBackLight(int value);
    int GetPriorityChannel() const;
    void SetPriorityChannel(int value);
    // The 16-bit big-endian word at base - 2 + 2 * index; a word outside the image reads as
    // 0xFFFF (a blank FM entry) and is not written.
    int GetWordBE(int base, int index) const;
    void SetWordBE(int base, int index, int value);

    // ---- Band edges and whole-image rules
    BandIdentBytes GetBandIdent() const;
    // Stores size (4 or 8) bytes at offset `at` of the band identification.
    void SetBandIdent(int at, const uint8_t* bytes, int size);
    // The derived bytes: marker, channel-in-use bitmap, first used channel, first preset.
    void UpdateImageIndexes();
    // Every channel and both VFOs emptied, channel 1 and the VFO of the model's band at its
    // lower limit, and the option bytes of a radio reset to defaults. Fields it does not name
    // (FM words, priority channel, derived bytes, band identification) stay as they are.
    void LoadDefaults();

  private:
    const uint8_t* Record(int index) const;
    uint8_t* Record(int index);

    ImageBytes m_bytes{};
    Limits m_limits{};
};

}  // namespace tavrik

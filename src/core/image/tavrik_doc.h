// The document: header, radio image, the current model's frequency limits, the .8Q file,
// the modified flag and the undo history. Plain C++; the GUI observes it through listeners.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "image/codecs.h"

namespace tavrik {

class CTavrikDoc {
  public:
    // settingsPath is setting.ini: the model table is read from it at every use.
    explicit CTavrikDoc(std::string settingsPath = {});
    ~CTavrikDoc();
    CTavrikDoc(const CTavrikDoc&) = delete;
    CTavrikDoc& operator=(const CTavrikDoc&) = delete;

    void SetSettingsPath(std::string path) { m_settingsPath = std::move(path); }
    const std::string& SettingsPath() const { return m_settingsPath; }

    // Frequency limits, 10 Hz units (derived from the model table by UpdateLimits).
    int32_t m_nGapLow = 0;
    int32_t m_nGapHigh = 0;
    int32_t m_nLowLimit = 10000000;
    int32_t m_nHighLimit = 52000000;
    Limits GetLimits() const { return {m_nLowLimit, m_nHighLimit, m_nGapLow, m_nGapHigh}; }

    // Whole image and header. ReplaceImage is for a completed read from the radio and for
    // undo; it does not touch the modified flag.
    const ImageBytes& Image() const { return m_image; }
    ImageBytes& MutableImage() { return m_image; }
    void ReplaceImage(const ImageBytes& image) { m_image = image; }
    const HeaderBytes& Header() const { return m_header; }

    // ---- Image operations. index: 1..99 channel, 121 VFO B, 122 VFO A.
    // receive: true = rxFreq / rxTone / bit 3, false = offset / txTone / bit 5.
    // Setters never mark the document modified; editors do that themselves.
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
    void SetNamePresent(int index, int on);  // bit 4 of flags
    int GetStep(int index) const;
    void SetStep(int index, int value);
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
    int GetWordBE(int base, int index) const;
    void SetWordBE(int base, int index, int value);
    void UpdateImageIndexes();

    // Direction and offset that give transmit frequency tx from receive frequency rx (both in
    // 10 Hz units): minus when tx is lower, plus when higher, none with a zero offset when equal.
    void SetTransmitOffset(int index, int32_t rx, int32_t tx);

    // The transmit frequency text of a channel as the table shows it (empty when receive-only).
    std::string GetTransmitText(int index) const;

    // ---- Model table and limits.
    int FindModel() const;
    void SelectModel(int n);
    void UpdateLimits();

    // ---- Document lifecycle and data file.
    void DeleteContents();
    void LoadDefaults();
    // A new document as at start-up or after a confirmed File > New: cleared, no path,
    // unmodified, model 0 with its defaults, empty undo history. Notifies listeners.
    void NewDocument();

    enum class LoadResult { Ok, CannotOpen, WrongHeader, TooShort };
    // A refused file leaves the document exactly as it was.
    LoadResult Load(const std::string& path, std::string* error = nullptr);
    // Writes a temporary file beside path and renames it over path. On success the path
    // is taken and the modified flag cleared; on failure nothing changes.
    bool Store(const std::string& path, std::string* error = nullptr);
    // What the Save command does before storing.
    void PrepareSave() { UpdateImageIndexes(); }

    const std::string& PathName() const { return m_path; }
    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified = true);

    // ---- Notification: RefreshViews = UpdateLimits, then every refresh listener.
    using Listener = std::function<void()>;
    int AddRefreshListener(Listener listener);
    // Called whenever the modified flag or the undo history changes.
    int AddStateListener(Listener listener);
    void RemoveListener(int id);
    void RefreshViews();

    // ---- Undo. Each user action is one named step restoring the image byte for byte.
    // Steps nest; only the outermost records. A step that changed nothing is dropped and
    // leaves the modified flag and the history as they were, even when an editor asked for
    // the flag inside it; listeners hear of a step once, when the outermost one closes.
    void BeginStep(std::string name);
    void EndStep();
    bool CanUndo() const;
    bool CanRedo() const;
    std::string UndoName() const;
    std::string RedoName() const;
    void Undo();  // restores the image, then RefreshViews
    void Redo();
    void ClearHistory();

    class StepScope {
      public:
        StepScope(CTavrikDoc& doc, std::string name) : m_doc(doc) {
            m_doc.BeginStep(std::move(name));
        }
        ~StepScope() { m_doc.EndStep(); }
        StepScope(const StepScope&) = delete;
        StepScope& operator=(const StepScope&) = delete;

      private:
        CTavrikDoc& m_doc;
    };

  private:
    void NotifyState();

    std::string m_settingsPath;
    HeaderBytes m_header{};
    ImageBytes m_image{};
    std::string m_path;
    bool m_modified = false;

    struct Listeners;
    std::unique_ptr<Listeners> m_listeners;
    struct History;
    std::unique_ptr<History> m_history;
};

}  // namespace tavrik

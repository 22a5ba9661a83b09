// SPDX-License-Identifier: GPL-3.0-or-later
// The document: header and radio image, the model the image's band bytes select, the .8Q
// file, the modified flag and the undo history. Plain C++; the GUI observes it through
// listeners. The field operations of the image live in RadioImage.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "image/radio_image.h"
#include "image/step_name.h"
#include "util/result.h"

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

    // The image with the current model's limits. It changes only through the operations
    // below: an open undo step (StepScope::Image) for every edit, and the few named
    // operations for what the program itself does to it.
    const RadioImage& Image() const { return m_image; }
    const HeaderBytes& Header() const { return m_header; }

    // A completed read from the radio, or a restore: the bytes are replaced whole; the
    // limits and the modified flag stay as they are (RefreshViews derives the limits anew).
    void ReplaceImage(const ImageBytes& image) { m_image.Assign(image); }

    // The derived bytes, rewritten before every save and every transfer. No undo step: they
    // follow from the rest of the image.
    void UpdateImageIndexes() { m_image.UpdateImageIndexes(); }

    // Showing a channel's name keeps its name-present bit in step with the name (see
    // UpdateNamePresent). Not an edit: the modified flag stays; inside an open step the
    // change is part of that step. True when the bit changed.
    bool KeepNamePresent(int channel, char nameSwitch);

    // The priority channel names a channel that is now empty: priority is switched off.
    // Not an edit of the user's, so the modified flag stays as it is. True when it did.
    bool DropStalePriority();

    // A field of a VFO this model does not have is emptied: no undo step, no modified flag.
    void EmptyVfoField(int record, bool receive);

    // ---- Model table and limits.
    int FindModel() const;
    // Entry n's band bytes, its limits and the defaults (LoadDefaults).
    void SelectModel(int n);
    void UpdateLimits();
    // Another model chosen: a cleared image with entry n's band bytes and its defaults.
    void ChangeModel(int n) {
        DeleteContents();
        SelectModel(n);
    }

    // ---- Document lifecycle and data file.
    void DeleteContents();
    void LoadDefaults() { m_image.LoadDefaults(); }
    // A new document as at start-up or after a confirmed File > New: cleared, no path,
    // unmodified, model 0 with its defaults, empty undo history. Notifies listeners.
    void NewDocument();

    // Reads a data file. A refused file leaves the document exactly as it was: the errors
    // of file_io::ReadFile, or BadContent (IDS_ERR_DATA_HEADER, IDS_ERR_DATA_SHORT) for a
    // file that is not a data file or is cut short.
    Status Load(const std::string& path);
    // Replaces the file at path through file_io::ReplaceFile. On success the path is taken
    // and the modified flag cleared; on failure nothing changes.
    Status Store(const std::string& path);
    // The same operations under their earlier names.
    Status LoadFile(const std::string& path) { return Load(path); }
    Status StoreFile(const std::string& path) { return Store(path); }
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
    void BeginStep(StepName name);
    void EndStep();
    bool CanUndo() const;
    bool CanRedo() const;
    // The names of the steps Undo and Redo would take back or again (empty when none): the
    // window shows them through StepText, in the current language.
    const StepName& UndoStep() const;
    const StepName& RedoStep() const;
    // Their built-in English, for logs and tests.
    std::string UndoName() const { return EnglishStepText(UndoStep()); }
    std::string RedoName() const { return EnglishStepText(RedoStep()); }
    void Undo();  // restores the image, then RefreshViews
    void Redo();
    void ClearHistory();

    // One open step; the image can be edited only through one. Steps nest.
    class StepScope {
      public:
        StepScope(CTavrikDoc& doc, StepName name) : m_doc(doc) { m_doc.BeginStep(std::move(name)); }
        ~StepScope() { m_doc.EndStep(); }
        StepScope(const StepScope&) = delete;
        StepScope& operator=(const StepScope&) = delete;

        RadioImage& Image() { return m_doc.m_image; }
        CTavrikDoc& Document() { return m_doc; }

      private:
        CTavrikDoc& m_doc;
    };

  private:
    void NotifyState();
    // The limits are derived from the band bytes alone: a gap of an earlier two-band model
    // must not survive into a one-band one.
    void ClearGap();

    std::string m_settingsPath;
    HeaderBytes m_header{};
    RadioImage m_image;
    std::string m_path;
    bool m_modified = false;

    struct Listeners;
    std::unique_ptr<Listeners> m_listeners;
    struct History;
    std::unique_ptr<History> m_history;
};

}  // namespace tavrik

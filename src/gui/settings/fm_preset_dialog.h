// SPDX-License-Identifier: GPL-3.0-or-later
// The FM broadcast receiver's current frequency and its 15 presets. The choices are kept
// in the dialog until OK, which stores those that changed as one undo step; Cancel, Esc
// and the close box leave every byte of the image as it was.
#pragma once

#include <QDialog>
#include <array>

#include "image/layout.h"

class QComboBox;
class QTableWidget;

namespace tavrik::gui {

class Shell;

class CFmPresetDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int kPresetCount = kFmPresetCount;
    static constexpr int kFrequencyBase = kFmFrequencyBase;  // word 1: 0x7CC
    static constexpr int kPresetBase = kFmPresetBase;        // word k: 0x7E0 + 2 (k - 1)

    // The words as chosen: [0] the current frequency, [k] preset k.
    using Words = std::array<int, kPresetCount + 1>;

    explicit CFmPresetDlg(Shell& shell, QWidget* parent = nullptr);

    // Writes the headers, every preset row and the frequency from the image again; choices
    // not yet stored are dropped.
    void FillGrid();

    QComboBox* FrequencyList() const { return m_frequency; }
    QTableWidget* Grid() const { return m_grid; }

  public slots:
    void accept() override;

  protected:
    void changeEvent(QEvent* event) override;

  private:
    Words ImageWords() const;
    // Column widths and row heights that show every text whole at the grid's font.
    void SizeGrid();

    Shell& m_shell;
    Words m_words{};
    QComboBox* m_frequency = nullptr;  // 1051
    QTableWidget* m_grid = nullptr;    // 1049
};

}  // namespace tavrik::gui

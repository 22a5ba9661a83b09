// The FM broadcast receiver's current frequency and its 15 presets. Every choice is
// written into the image at once, so OK and Cancel both only close the dialog.
#pragma once

#include <QDialog>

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

    explicit CFmPresetDlg(Shell& shell, QWidget* parent = nullptr);

    // Writes the headers and every preset row from the image again.
    void FillGrid();

    QComboBox* FrequencyList() const { return m_frequency; }
    QTableWidget* Grid() const { return m_grid; }

  private:
    Shell& m_shell;
    QComboBox* m_frequency = nullptr;  // 1051
    QTableWidget* m_grid = nullptr;    // 1049
};

}  // namespace tavrik::gui

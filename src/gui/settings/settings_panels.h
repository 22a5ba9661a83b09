// SPDX-License-Identifier: GPL-3.0-or-later
// The radio-settings editors that sit on the main form: the option panel (model information,
// optional functions, scan information: controls 1020..1053, 1175, 1176) and the two VFO
// panels (1177 VFO A = record 122, 1178 VFO B = record 121), plus the FM presets dialog.
#pragma once

#include <QWidget>
#include <memory>

namespace tavrik::gui {

class Shell;

class OptionPanel : public QWidget {
    Q_OBJECT
  public:
    OptionPanel(Shell& shell, QWidget* parent = nullptr);
    ~OptionPanel() override;
    // Fills and selects every list and check box from the image (the view update).
    void Fill();
    // Rebuilds the priority channel list from the used channels.
    void FillPriorityList();
    // What follows a change of language once the form's texts are translated: the names
    // of the controls for screen readers, and the labels of fields without a control number.
    void Translate();

  private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

class VfoPanel : public QWidget {
    Q_OBJECT
  public:
    VfoPanel(Shell& shell, int record, QWidget* parent = nullptr);
    ~VfoPanel() override;
    // Lists, step list and both frequency fields from the image (the view update).
    void Fill();
    // The names of the fields for screen readers, after the form's texts are translated.
    void Translate();

  private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Command 32785.
void RunFmPresetsDialog(Shell& shell);

}  // namespace tavrik::gui

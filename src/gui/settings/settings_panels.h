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

  private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Command 32785.
void RunFmPresetsDialog(Shell& shell);

}  // namespace tavrik::gui

// SPDX-License-Identifier: GPL-3.0-or-later
// The main form: the option panel across the top, the VFO A and VFO B panels at the left
// and the channel grid filling the rest. Every update refills all of it from the document.
#pragma once

#include <QWidget>
#include <string>

namespace tavrik::gui {

class Shell;
class ChannelModel;
class ChannelTable;
class OptionPanel;
class VfoPanel;

class TavrikView : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kFormNumber = 101;
    static constexpr int kGridId = 1016;

    explicit TavrikView(Shell& shell, QWidget* parent = nullptr);
    ~TavrikView() override;

    // Title, form texts, every list and the whole channel table from the document.
    void OnUpdate();

    // While one is held, the document's refreshes fill the form once, when the last hold
    // goes: an open starts a new document and then loads the file, and only the end of it
    // is ever seen. Nothing is filled at the end when no refresh came.
    class FillHold {
      public:
        explicit FillHold(TavrikView& view);
        ~FillHold();
        FillHold(const FillHold&) = delete;
        FillHold& operator=(const FillHold&) = delete;

      private:
        TavrikView& m_view;
    };
    // Stores what an open cell editor holds.
    void CommitPendingEdit();

    ChannelTable* Table() const { return m_table; }
    ChannelModel* Model() const { return m_model; }
    OptionPanel* Options() const { return m_options; }
    VfoPanel* VfoA() const { return m_vfoA; }
    VfoPanel* VfoB() const { return m_vfoB; }

  private:
    Shell& m_shell;
    OptionPanel* m_options;
    VfoPanel* m_vfoA;
    VfoPanel* m_vfoB;
    ChannelModel* m_model;
    ChannelTable* m_table;
    int m_refreshListener = 0;
    int m_holds = 0;
    bool m_fillPending = false;
    std::string m_translated;  // the language the form's texts are in
};

}  // namespace tavrik::gui

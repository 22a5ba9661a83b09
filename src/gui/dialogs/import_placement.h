// SPDX-License-Identifier: GPL-3.0-or-later
// File > Import, before the list is read: where its rows go. At the channel numbers of its
// Location column (what an exported list means), into the first empty channels, or into
// consecutive channels from one the user names; the last two keep the list's order and
// take lists of radios that count their memories from 0.
#pragma once

#include <QDialog>
#include <optional>

#include "exchange/channel_csv.h"

class QLabel;
class QRadioButton;
class QSpinBox;

namespace tavrik::gui {

class ImportPlacementDialog : public QDialog {
    Q_OBJECT
  public:
    // The image tells how many channels are empty and which channel to offer first.
    explicit ImportPlacementDialog(const RadioImage& image, QWidget* parent = nullptr);

    QRadioButton* AtLocationsChoice() const { return m_atLocations; }
    QRadioButton* FirstEmptyChoice() const { return m_firstEmpty; }
    QRadioButton* StartingAtChoice() const { return m_startingAt; }
    QSpinBox* FirstChannel() const { return m_first; }

    ImportPlacement Placement() const;

  private:
    QRadioButton* m_atLocations;
    QRadioButton* m_firstEmpty;
    QRadioButton* m_startingAt;
    QLabel* m_firstLabel;
    QSpinBox* m_first;
};

// Asks; nothing when the user cancels.
std::optional<ImportPlacement> AskImportPlacement(QWidget* parent, const RadioImage& image);

}  // namespace tavrik::gui

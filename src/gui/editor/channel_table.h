// The channel grid: a table view over ChannelModel whose cells are edited in place by the
// cell editors. An edit starts on a click or on Enter; Enter or leaving the editor commits,
// Esc puts the old text back and ends the edit without storing anything. A click in the
// channel-number column selects whole rows (Shift and Ctrl extend), for the row commands
// of the Edit menu; Shift and Ctrl also extend over data cells without opening an editor.
#pragma once

#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <vector>

namespace tavrik::gui {

class ChannelModel;

class ChannelDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    // The editor that is open now, or nullptr.
    QWidget* OpenEditor() const { return m_editor; }

  protected:
    bool eventFilter(QObject* object, QEvent* event) override;

  private:
    mutable QPointer<QWidget> m_editor;
};

class ChannelTable : public QTableView {
    Q_OBJECT
  public:
    explicit ChannelTable(ChannelModel* model, QWidget* parent = nullptr);

    ChannelModel* Model() const { return m_model; }
    QWidget* OpenEditor() const { return IsEditing() ? m_delegate->OpenEditor() : nullptr; }
    bool IsEditing() const { return state() == EditingState; }
    // Stores what the open editor holds and closes it (before the document is replaced,
    // saved or closed).
    void CommitPendingEdit();
    // Closes the open editor without storing (the rows are about to be refilled).
    void CancelPendingEdit();

    // The channels of the rows holding a selected cell, ascending; the current row's channel
    // when nothing is selected; empty when there is no current row either.
    std::vector<int> SelectedChannels() const;
    // Selects the whole rows of these channels and makes the first of them current.
    void SelectChannels(const std::vector<int>& channels);

    // Does nothing: typing on the table never moves the current cell.
    void keyboardSearch(const QString& search) override;

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    // A refill of the model repaints only the rows it changed.
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;

  private:
    Qt::KeyboardModifiers m_pressModifiers;
    ChannelModel* m_model;
    ChannelDelegate* m_delegate;
};

}  // namespace tavrik::gui

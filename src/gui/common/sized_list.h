// SPDX-License-Identifier: GPL-3.0-or-later
// A drop-down list that works out its own size hint from its items, as Qt's adjusting size
// policies do, without setting one of them: setting a policy other than the default makes
// the list create its popup (a frame, a view and their styling) at once, which for the
// form's lists was a good part of the start-up, while the popup is wanted only when the
// user opens a list.
#pragma once

#include <QComboBox>
#include <QMetaObject>
#include <QPointer>

namespace tavrik::gui {

class SizedList : public QComboBox {
    Q_OBJECT
  public:
    enum class Width {
        // As wide as its widest item, at least minimumContentsLength characters, following
        // every change of the items (the AdjustToContents policy).
        Contents,
        // minimumContentsLength characters and room for an icon, whatever the items
        // (the AdjustToMinimumContentsLengthWithIcon policy).
        MinimumLength,
    };
    explicit SizedList(Width width, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

  protected:
    void changeEvent(QEvent* event) override;

  private:
    QSize Hint(bool fromItems, bool withIcon) const;
    void Follow(QAbstractItemModel* model) const;
    void Invalidate();

    Width m_width;
    mutable QSize m_hint;
    mutable int m_hintLength = -1;
    mutable QPointer<QAbstractItemModel> m_model;
    mutable QMetaObject::Connection m_connections[5];
};

}  // namespace tavrik::gui

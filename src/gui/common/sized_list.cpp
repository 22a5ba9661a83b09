// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/sized_list.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <algorithm>
#include <cmath>

namespace tavrik::gui {

// Works out a combo box's size hint from its texts, icons and font without touching its popup. In
// Contents mode the result is cached, and signals from the current model, a change of font or
// style, or another minimum length make it stale. In MinimumLength mode the hint is computed
// afresh on each request and the items are not measured.
SizedList::SizedList(Width width, QWidget* parent) : QComboBox(parent), m_width(width) {}

QSize SizedList::Hint(bool fromItems, bool withIcon) const {
    // The computation of Qt's own size hint for the policy this list stands for.
    const QFontMetrics fm = fontMetrics();
    const QSize icon = iconSize();
    QSize hint(-1, -1);
    bool hasIcon = withIcon;
    const int n = count();
    if (fromItems) {
        if (n == 0) {
            // An empty list still gets the width of seven "x", so it does not collapse.
            hint.setWidth(7 * fm.horizontalAdvance(QLatin1Char('x')));
        }
        for (int i = 0; i < n; ++i) {
            int w = fm.boundingRect(itemText(i)).width();
            if (!itemIcon(i).isNull()) {
                hasIcon = true;
                w += icon.width() + 4;
            }
            hint.setWidth(std::max(hint.width(), w));
        }
    } else {
        // Here the items matter just for whether one has an icon, so the search ends at the first.
        for (int i = 0; i < n && !hasIcon; ++i) {
            hasIcon = !itemIcon(i).isNull();
        }
    }
    if (minimumContentsLength() > 0) {
        int w = minimumContentsLength() * fm.horizontalAdvance(QLatin1Char('X'));
        if (hasIcon) {
            // With a minimum of 10 and 16-pixel icons this asks for ten "X" plus 20 pixels.
            w += icon.width() + 4;
        }
        hint.setWidth(std::max(hint.width(), w));
    }
    if (!placeholderText().isEmpty()) {
        hint.setWidth(std::max(hint.width(), fm.boundingRect(placeholderText()).width()));
    }
    // A font height of 17.2 gives 18 + 2 = 20; the least is 14 + 2 = 16.
    hint.setHeight(std::max(static_cast<int>(std::ceil(QFontMetricsF(fm).height())), 14) + 2);
    if (hasIcon) {
        hint.setHeight(std::max(hint.height(), icon.height() + 2));
    }
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The style adds its frame and arrow around the contents.
    return style()->sizeFromContents(QStyle::CT_ComboBox, &option, hint, this);
}

QSize SizedList::sizeHint() const {
    if (m_width == Width::MinimumLength) {
        return Hint(false, true);
    }
    // A model set since the last request is noticed here, before the cached hint is trusted.
    Follow(model());
    // No signal tells of a new minimum length, so the length the hint was made with is compared.
    if (!m_hint.isValid() || m_hintLength != minimumContentsLength()) {
        m_hint = Hint(true, false);
        m_hintLength = minimumContentsLength();
    }
    return m_hint;
}

QSize SizedList::minimumSizeHint() const {
    if (m_width == Width::MinimumLength) {
        return Hint(false, true);
    }
    return QComboBox::minimumSizeHint();
}

void SizedList::Follow(QAbstractItemModel* model) const {
    if (m_model == model) {
        return;
    }
    // The old model may live on in other lists; its changes must no longer reach this one. Before
    // the first model these connections are empty and disconnecting them does nothing.
    for (QMetaObject::Connection& c : m_connections) {
        disconnect(c);
    }
    m_model = model;
    m_hint = QSize();
    if (model == nullptr) {
        return;
    }
    auto* self = const_cast<SizedList*>(this);
    const auto invalidate = [self] { self->Invalidate(); };
    m_connections[0] = connect(model, &QAbstractItemModel::rowsInserted, self, invalidate);
    m_connections[1] = connect(model, &QAbstractItemModel::rowsRemoved, self, invalidate);
    m_connections[2] = connect(model, &QAbstractItemModel::dataChanged, self, invalidate);
    m_connections[3] = connect(model, &QAbstractItemModel::modelReset, self, invalidate);
    m_connections[4] = connect(model, &QAbstractItemModel::layoutChanged, self, invalidate);
}

void SizedList::Invalidate() {
    m_hint = QSize();
    // Makes the layout ask for the hint again.
    updateGeometry();
}

void SizedList::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // Cleared before the base class handles the event, so a hint requested meanwhile uses the
        // new font or style.
        m_hint = QSize();
    }
    QComboBox::changeEvent(event);
}

}  // namespace tavrik::gui

// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/translate.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QTableView>
#include <QWidget>

#include "i18n/app_paths.h"
#include "i18n/language.h"
#include "i18n/profile.h"

namespace tavrik::gui {
namespace {

constexpr const char* kCtrlIdProperty = "ctrlId";
// A tip holds at most 19 bytes of text, as its request buffer always did.
constexpr int kToolTipBytes = 19;

bool ResourceText(int number, QString* text) {
    std::string value;
    const int n =
        profile::ReadString("Resource", std::to_string(number), "", &value, 1024, LanguagePath());
    if (n <= 0) {
        return false;
    }
    *text = QString::fromStdString(value);
    return true;
}

void SetControlText(QWidget* w, const QString& text) {
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        b->setText(text);
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        l->setText(text);
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        g->setTitle(text);
    }
}

void TranslateChildren(QWidget* parent) {
    for (QObject* o : parent->children()) {
        auto* w = qobject_cast<QWidget*>(o);
        if (w == nullptr || w->isWindow()) {
            continue;
        }
        const int id = CtrlId(w);
        QString text;
        if (id > 0 && ResourceText(id, &text)) {
            SetControlText(w, text);
        }
        TranslateChildren(w);
    }
}

// Counts the layout requests delivered while it is installed.
class LayoutRequestCount : public QObject {
  public:
    int count = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::LayoutRequest) {
            ++count;
        }
        return QObject::eventFilter(watched, event);
    }
};

// Rounds of layout requests at most: each one answers the size changes of the round before,
// and a layout that keeps asking (which would be a fault) must not hold the window.
constexpr int kLayoutRounds = 8;

void SettleLayouts() {
    if (QCoreApplication::instance() == nullptr) {
        return;
    }
    LayoutRequestCount requests;
    QCoreApplication::instance()->installEventFilter(&requests);
    for (int round = 0; round < kLayoutRounds; ++round) {
        requests.count = 0;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (requests.count == 0) {
            break;
        }
    }
    QCoreApplication::instance()->removeEventFilter(&requests);
}

}  // namespace

// One item view of the window, and whether something in the batch would make it lay out
// its items again: its model's shape, its sections, or its font, style or direction. Its
// connections and its filter go with it.
struct TextChangeBatch::Watched : QObject {
    QPointer<QAbstractItemView> view;
    bool relayout = false;

    template <typename Sender, typename Signal>
    void Watch(Sender* sender, Signal signal) {
        QObject::connect(sender, signal, this, [this] { relayout = true; });
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::FontChange:
            case QEvent::StyleChange:
            case QEvent::LayoutDirectionChange:
            case QEvent::LanguageChange:
                relayout = true;
                break;
            default:
                break;
        }
        return QObject::eventFilter(watched, event);
    }
};

TextChangeBatch::TextChangeBatch(QWidget* window) : m_window(window) {
    for (QAbstractItemView* view : m_window->findChildren<QAbstractItemView*>()) {
        if (view->window() != m_window) {
            continue;
        }
        auto watched = std::make_unique<Watched>();
        watched->view = view;
        view->installEventFilter(watched.get());
        if (QAbstractItemModel* model = view->model()) {
            watched->Watch(model, &QAbstractItemModel::modelReset);
            watched->Watch(model, &QAbstractItemModel::layoutChanged);
            watched->Watch(model, &QAbstractItemModel::rowsInserted);
            watched->Watch(model, &QAbstractItemModel::rowsRemoved);
            watched->Watch(model, &QAbstractItemModel::rowsMoved);
            watched->Watch(model, &QAbstractItemModel::columnsInserted);
            watched->Watch(model, &QAbstractItemModel::columnsRemoved);
            watched->Watch(model, &QAbstractItemModel::columnsMoved);
            watched->Watch(model, &QAbstractItemModel::headerDataChanged);
        }
        if (auto* table = qobject_cast<QTableView*>(view)) {
            for (QHeaderView* header : {table->horizontalHeader(), table->verticalHeader()}) {
                watched->Watch(header, &QHeaderView::sectionResized);
                watched->Watch(header, &QHeaderView::sectionCountChanged);
            }
        }
        m_views.push_back(std::move(watched));
    }
}

TextChangeBatch::~TextChangeBatch() {
    SettleLayouts();
    // A list or table whose items must be laid out again does it when it next paints, and
    // that layout asks for a second paint of the whole view: done now, the one paint that
    // follows the batch shows it.
    for (const std::unique_ptr<Watched>& watched : m_views) {
        QAbstractItemView* view = watched->view;
        if (view != nullptr && watched->relayout && view->isVisible()) {
            view->doItemsLayout();
        }
    }
    m_views.clear();
    SettleLayouts();
}

void SetCtrlId(QWidget* widget, int id) {
    widget->setProperty(kCtrlIdProperty, id);
}

int CtrlId(const QWidget* widget) {
    const QVariant v = widget->property(kCtrlIdProperty);
    return v.isValid() ? v.toInt() : 0;
}

void TranslateDialog(QWidget* window, int number) {
    QString caption;
    if (ResourceText(number, &caption)) {
        window->setWindowTitle(caption);
    }
    TranslateChildren(window);
}

QString ControlText(int id, const char* builtIn) {
    QString text;
    return ResourceText(id, &text) ? text : QString::fromUtf8(builtIn);
}

QString CutToUtf8Bytes(const QString& text, int maxBytes) {
    const QByteArray utf8 = text.toUtf8();
    if (utf8.size() <= maxBytes) {
        return text;
    }
    int end = maxBytes < 0 ? 0 : maxBytes;
    // Continuation bytes are 10xxxxxx: step back to the start of the character cut through.
    while (end > 0 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) {
        --end;
    }
    return QString::fromUtf8(utf8.left(end));
}

QString ToolTipText(int command) {
    if (command == 0) {
        return {};
    }
    const std::string text = LookupText("IDS_TIP_" + std::to_string(command));
    return CutToUtf8Bytes(QString::fromStdString(text), kToolTipBytes);
}

}  // namespace tavrik::gui

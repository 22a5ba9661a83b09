// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/program_icon.h"

#include <QApplication>
#include <QIconEngine>
#include <QImageReader>
#include <QMainWindow>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QWindow>
#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace tavrik::gui {
namespace {

// Draws the program's icon from built-in images and hands it to the application and its main
// windows. An icon engine lists the images by size and path, picks one for a wanted size, decodes
// it on first use and keeps the pixmap for later requests. The sizes must stay in ascending order:
// the engine's constructor stops at the first one too large, the choice of an image takes the
// first that is large enough, and the last one counts as the largest.
constexpr std::array kSizes = {16, 22, 24, 32, 48, 64, 128, 256};

class BuiltInSizesEngine : public QIconEngine {
  public:
    // With a largest size of 64 the list ends after six images, 16 to 64. Nothing is decoded here.
    explicit BuiltInSizesEngine(int largest) {
        for (int size : kSizes) {
            if (size > largest) {
                break;
            }
            m_images.push_back(
                {size, QStringLiteral(":/tavrik-icons/hicolor/%1x%1/tavrik.png").arg(size), {}});
        }
    }

    // The copy takes along the pixmaps decoded so far, which Qt shares until one of them is
    // changed.
    QIconEngine* clone() const override { return new BuiltInSizesEngine(*this); }
    QString key() const override { return QStringLiteral("tavrik-built-in-sizes"); }
    bool isNull() override { return m_images.empty(); }

    // Answered from the list alone, so asking for the sizes decodes nothing.
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (const Image& image : m_images) {
            sizes.push_back(QSize(image.size, image.size));
        }
        return sizes;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const Image* image = Nearest(size);
        if (image == nullptr) {
            // For 100x40 the 128 image is chosen and fitted to 40x40; for 300x300 the 256 image
            // stays at 256x256.
            return {};
        }
        // Never larger than asked for, as with any icon.
        return QSize(image->size, image->size)
            .scaled(size, Qt::KeepAspectRatio)
            .boundedTo(QSize(image->size, image->size));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        Image* image = Nearest(size);
        if (image == nullptr || size.isEmpty()) {
            return {};
        }
        if (image->pixmap.isNull()) {
            QImageReader reader(image->path);
            image->pixmap = QPixmap::fromImage(reader.read());
            // A failed read leaves the stored pixmap null, so the next request tries again.
            if (image->pixmap.isNull()) {
                return {};
            }
        }
        // Scaling and the mode's effect work on this copy; the stored pixmap keeps its full size
        // for other requests.
        QPixmap result = image->pixmap;
        if (result.width() > size.width() || result.height() > size.height()) {
            result = result.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        }
        // Styles and the palette need a QApplication; without one the normal picture is returned
        // for the other modes too.
        if (mode != QIcon::Normal && qobject_cast<QApplication*>(QCoreApplication::instance())) {
            QStyleOption option;
            option.palette = QApplication::palette();
            const QPixmap generated =
                QApplication::style()->generatedIconPixmap(mode, result, &option);
            if (!generated.isNull()) {
                result = generated;
            }
        }
        return result;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        // A 16x16 rectangle at ratio 2 asks for 32x32 pixels; marked with that ratio, the pixmap
        // again covers 16x16 units.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap pm = pixmap(rect.size() * ratio, mode, state);
        if (pm.isNull()) {
            return;
        }
        pm.setDevicePixelRatio(ratio);
        const QSize shown = pm.deviceIndependentSize().toSize();
        // A picture smaller than the rectangle is centred: 256 in 300 starts 22 in from the edge.
        const QPoint at = rect.topLeft() + QPoint((rect.width() - shown.width()) / 2,
                                                  (rect.height() - shown.height()) / 2);
        painter->drawPixmap(at, pm);
    }

  private:
    struct Image {
        int size;
        QString path;
        QPixmap pixmap;  // decoded on first use
    };

    // The smallest image at least as large as asked for, else the largest.
    Image* Nearest(const QSize& wanted) {
        // The longer side decides: 40x20 takes the 48 image, and 300x300 falls back to the 256
        // one.
        const int edge = std::max(wanted.width(), wanted.height());
        for (Image& image : m_images) {
            if (image.size >= edge) {
                return &image;
            }
        }
        return m_images.empty() ? nullptr : &m_images.back();
    }

    std::vector<Image> m_images;
};

}  // namespace

QIcon ProgramIcon() {
    // QIcon takes ownership of the engine.
    return QIcon(new BuiltInSizesEngine(kSizes.back()));
}

QIcon SmallProgramIcon() {
    return QIcon(new BuiltInSizesEngine(64));
}

void UseProgramIcon() {
    if (QApplication::windowIcon().isNull()) {
        QApplication::setWindowIcon(SmallProgramIcon());
    }
    // The whole icon goes to the main windows' own window-system windows: set on the
    // widget, it would pass to every dialog the window parents.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // The handle is null until the window-system window exists, so a main window gets the
        // whole icon from a call made after that.
        QWindow* handle = window->windowHandle();
        if (qobject_cast<QMainWindow*>(window) != nullptr && handle != nullptr &&
            !window->testAttribute(Qt::WA_SetWindowIcon) &&
            handle->icon().availableSizes().size() < static_cast<qsizetype>(kSizes.size())) {
            // The small icon offers six sizes, fewer than the eight of the whole one, so it is
            // replaced once and later calls skip the window. A window with an icon set on the
            // widget keeps it.
            handle->setIcon(ProgramIcon());
        }
    }
}

}  // namespace tavrik::gui

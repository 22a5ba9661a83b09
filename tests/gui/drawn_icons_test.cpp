// SPDX-License-Identifier: GPL-3.0-or-later
// The drawn tool-bar pictures: they stand out from the tool bar in a light and a dark
// palette, follow a change of the application's palette, and stay sharp when drawn for a
// screen scaled by 1.5 or 2 instead of being a small picture enlarged.
#include <QApplication>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QtTest>
#include <cmath>

#include "app/drawn_icons.h"
#include "common/contrast.h"

using tavrik::gui::DrawIconImage;
using tavrik::gui::Drawn;
using tavrik::gui::DrawnIcon;

Q_DECLARE_METATYPE(Drawn)

namespace {

constexpr Drawn kAll[] = {Drawn::NewFile,   Drawn::OpenFile,   Drawn::SaveFile,
                          Drawn::ReadRadio, Drawn::WriteRadio, Drawn::Print};

const char* NameOf(Drawn kind) {
    switch (kind) {
        case Drawn::NewFile:
            return "new";
        case Drawn::OpenFile:
            return "open";
        case Drawn::SaveFile:
            return "save";
        case Drawn::ReadRadio:
            return "read";
        case Drawn::WriteRadio:
            return "write";
        case Drawn::Print:
            return "print";
    }
    return "?";
}

QPalette DarkPalette() {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(53, 53, 53));
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, QColor(35, 35, 35));
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::Button, QColor(53, 53, 53));
    dark.setColor(QPalette::ButtonText, Qt::white);
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    return dark;
}

QImage Straight(const QImage& image) {
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The picture's outer edge: the opaque pixels beside a transparent one (or at the border).
// These are what tell the shape from the tool bar behind it.
std::vector<QColor> EdgePixels(const QImage& picture) {
    const QImage image = Straight(picture);
    const auto alpha = [&image](int x, int y) {
        if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) {
            return 0;
        }
        return qAlpha(image.pixel(x, y));
    };
    std::vector<QColor> edge;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (alpha(x, y) < 250) {
                continue;
            }
            if (alpha(x - 1, y) < 5 || alpha(x + 1, y) < 5 || alpha(x, y - 1) < 5 ||
                alpha(x, y + 1) < 5) {
                edge.push_back(QColor::fromRgb(image.pixel(x, y)));
            }
        }
    }
    return edge;
}

// Pixels neither empty nor fully covered: the blur of an edge.
int PartlyCovered(const QImage& picture) {
    const QImage image = Straight(picture);
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const int a = qAlpha(image.pixel(x, y));
            count += (a > 10 && a < 245) ? 1 : 0;
        }
    }
    return count;
}

}  // namespace

class DrawnIconsTest : public QObject {
    Q_OBJECT

  private slots:
    void standsOutFromTheToolBar_data() {
        QTest::addColumn<Drawn>("kind");
        QTest::addColumn<QPalette>("palette");
        for (Drawn kind : kAll) {
            QTest::addRow("%s, default palette", NameOf(kind)) << kind << QPalette();
            QTest::addRow("%s, dark palette", NameOf(kind)) << kind << DarkPalette();
        }
    }

    void standsOutFromTheToolBar() {
        QFETCH(Drawn, kind);
        QFETCH(QPalette, palette);
        for (int pixels : {16, 32}) {
            const std::vector<QColor> edge = EdgePixels(DrawIconImage(kind, pixels, palette));
            QVERIFY(edge.size() > static_cast<size_t>(pixels));
            for (QPalette::ColorRole ground : {QPalette::Window, QPalette::Button}) {
                const QColor bar = palette.color(QPalette::Normal, ground);
                size_t weak = 0;
                double weakest = 21;
                for (const QColor& pixel : edge) {
                    const double contrast = tavrik::gui::ContrastRatio(pixel, bar);
                    weak += contrast < 3.0 ? 1 : 0;
                    weakest = std::min(weakest, contrast);
                }
                // An antialiased corner may blend its outline with what it encloses; the
                // outline itself must hold 3:1.
                QVERIFY2(weak * 20 <= edge.size(),
                         qPrintable(QStringLiteral("%1 of %2 edge pixels under 3:1, weakest %3")
                                        .arg(weak)
                                        .arg(edge.size())
                                        .arg(weakest)));
            }
        }
    }

    void followsAChangeOfThePalette() {
        const QPalette before = QApplication::palette();
        const QIcon icon = DrawnIcon(Drawn::NewFile);
        const auto leftEdge = [&icon] {
            const QImage image = Straight(icon.pixmap(QSize(16, 16), 1.0).toImage());
            return QColor::fromRgb(image.pixel(3, 8));  // the sheet's left outline
        };
        const QColor light = leftEdge();
        QApplication::setPalette(DarkPalette());
        const QColor dark = leftEdge();
        QApplication::setPalette(before);
        QCOMPARE(light, before.color(QPalette::WindowText));
        QCOMPARE(dark, QColor(Qt::white));
    }

    // A one-pixel outline drawn for a scaled screen is a whole number of device pixels of
    // the outline's colour, with nothing in between: the sheet's middle row, across its
    // left and right edges, holds only transparent, outline and paper pixels.
    void outlinesStaySharpWhenScaled_data() {
        QTest::addColumn<double>("ratio");
        QTest::addRow("1x") << 1.0;
        QTest::addRow("1.5x") << 1.5;
        QTest::addRow("2x") << 2.0;
        QTest::addRow("3x") << 3.0;
    }

    void outlinesStaySharpWhenScaled() {
        QFETCH(double, ratio);
        const QPalette palette;
        const QPixmap pixmap = DrawnIcon(Drawn::NewFile).pixmap(QSize(16, 16), ratio);
        const int pixels = qRound(16 * ratio);
        QCOMPARE(pixmap.width(), pixels);
        const QImage image = Straight(pixmap.toImage());
        const QColor ink = palette.color(QPalette::WindowText);
        const QColor paper = palette.color(QPalette::Base);
        const int y = pixels / 2;
        QList<int> runs;  // the widths of the outline's runs along the row
        int run = 0;
        for (int x = 0; x < pixels; ++x) {
            const QRgb pixel = image.pixel(x, y);
            const QColor colour = QColor::fromRgb(pixel);
            const bool clear = qAlpha(pixel) == 0;
            const bool line = qAlpha(pixel) == 255 && colour == ink;
            const bool sheet = qAlpha(pixel) == 255 && colour == paper;
            QVERIFY2(clear || line || sheet, qPrintable(QStringLiteral("pixel %1 is %2 (alpha %3)")
                                                            .arg(x)
                                                            .arg(colour.name())
                                                            .arg(qAlpha(pixel))));
            if (line) {
                ++run;
            } else if (run > 0) {
                runs << run;
                run = 0;
            }
        }
        const int width = std::max(1, qRound(ratio));
        QCOMPARE(runs, QList<int>({width, width}));
    }

    // Every picture: enlarging a small one blurs all its edges, so that the partly covered
    // pixels grow with the area; drawn at the size, only its slanted edges are partly
    // covered, and they grow with the length.
    void noPictureIsASmallOneEnlarged() {
        const QPalette palette;
        for (Drawn kind : kAll) {
            const int at1 = PartlyCovered(DrawIconImage(kind, 16, palette));
            const int at2 = PartlyCovered(DrawnIcon(kind).pixmap(QSize(16, 16), 2.0).toImage());
            QVERIFY2(at2 <= 2 * at1 + 8,
                     qPrintable(QStringLiteral("%1: %2 partly covered pixels at 1x, %3 at 2x")
                                    .arg(NameOf(kind))
                                    .arg(at1)
                                    .arg(at2)));
        }
    }

    void disabledPictureIsStillDrawnAtTheSize() {
        const QPixmap disabled =
            DrawnIcon(Drawn::SaveFile).pixmap(QSize(16, 16), 2.0, QIcon::Disabled);
        QCOMPARE(disabled.size(), QSize(32, 32));
        QVERIFY(disabled.toImage() !=
                DrawnIcon(Drawn::SaveFile).pixmap(QSize(16, 16), 2.0).toImage());
    }
};

QTEST_MAIN(DrawnIconsTest)
#include "drawn_icons_test.moc"

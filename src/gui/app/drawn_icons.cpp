// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/drawn_icons.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>
#include <cmath>

#include "common/contrast.h"

namespace tavrik::gui {
namespace {

// The pictures are designed on a 16 x 16 grid whose lines are one unit wide and lie on the
// half units (1.5 is the line covering the second row of pixels). Drawn at another size,
// a line becomes a whole number of device pixels and its edges fall between pixels, where
// scaling the small picture would smear it over twice as many.
class Grid {
  public:
    explicit Grid(int pixels) : m_scale(pixels / 16.0), m_line(std::max(1, qRound(m_scale))) {}

    // A coordinate of the design in device pixels: a half unit is the middle of a line's
    // pixels, a whole unit a boundary between pixels.
    qreal At(qreal v) const {
        const qreal unit = std::floor(v);
        if (v - unit == 0.5) {
            return std::round(unit * m_scale) + m_line / 2.0;
        }
        return std::round(v * m_scale);
    }
    QPointF P(qreal x, qreal y) const { return {At(x), At(y)}; }
    QRectF Rect(qreal x, qreal y, qreal w, qreal h) const { return {P(x, y), P(x + w, y + h)}; }
    QPainterPath Path(std::initializer_list<QPointF> points) const {
        QPainterPath path;
        for (const QPointF& point : points) {
            const QPointF at = P(point.x(), point.y());
            path.elementCount() == 0 ? path.moveTo(at) : path.lineTo(at);
        }
        path.closeSubpath();
        return path;
    }
    qreal Unit() const { return m_scale; }
    int Line() const { return m_line; }

  private:
    qreal m_scale;
    int m_line;
};

QColor Mix(const QColor& from, const QColor& to, qreal amount) {
    const auto mix = [amount](int a, int b) { return qRound(a + (b - a) * amount); };
    return QColor(mix(from.red(), to.red()), mix(from.green(), to.green()),
                  mix(from.blue(), to.blue()));
}

// The colours of a picture, from the palette.
struct Inks {
    explicit Inks(const QPalette& palette)
        : line(palette.color(QPalette::Normal, QPalette::WindowText)),
          paper(palette.color(QPalette::Normal, QPalette::Base)),
          ground(palette.color(QPalette::Normal, QPalette::Window)) {}

    // Paper shaded toward the line colour: greys that follow the palette.
    QColor Shade(qreal amount) const { return Mix(paper, line, amount); }
    // A colour of its own (an arrow without an outline) brought toward the line colour
    // until it stands out from the tool bar as a line does.
    QColor Legible(QColor accent) const {
        for (int step = 0; step < 10 && ContrastRatio(accent, ground) < 3.0; ++step) {
            accent = Mix(accent, line, 0.2);
        }
        return accent;
    }

    QColor line;
    QColor paper;
    QColor ground;
};

void DrawNewFile(QPainter& p, const Grid& g, const Inks& ink) {
    // A sheet of paper with its top right corner folded down.
    p.setBrush(ink.paper);
    p.drawPath(g.Path({{3.5, 1.5}, {9.5, 1.5}, {13.5, 5.5}, {13.5, 14.5}, {3.5, 14.5}}));
    p.setBrush(ink.Shade(0.18));
    p.drawPath(g.Path({{9.5, 1.5}, {9.5, 5.5}, {13.5, 5.5}}));
}

void DrawOpenFile(QPainter& p, const Grid& g) {
    // A folder with its front flap tilted open.
    const QColor folder(230, 180, 60);
    p.setBrush(folder.darker(115));
    p.drawPath(g.Path({{1.5, 3.5}, {5.5, 3.5}, {7, 5}, {12.5, 5}, {12.5, 13.5}, {1.5, 13.5}}));
    p.setBrush(folder);
    p.drawPath(g.Path({{1.5, 13.5}, {4, 7.5}, {15.5, 7.5}, {12.5, 13.5}}));
}

void DrawSaveFile(QPainter& p, const Grid& g, const Inks& ink) {
    // A floppy disk: the body, its metal shutter at the top and the label below.
    const QColor disk(60, 90, 160);
    p.setBrush(disk);
    p.drawPath(g.Path({{1.5, 1.5}, {12.5, 1.5}, {14.5, 3.5}, {14.5, 14.5}, {1.5, 14.5}}));
    p.setBrush(ink.Shade(0.22));
    p.drawRect(g.Rect(4.5, 1.5, 7, 4));
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(disk);
    p.drawRect(QRectF(g.P(8, 2), g.P(10, 4)));  // the shutter's slot, on whole pixels
    p.restore();
    p.setBrush(ink.paper);
    p.drawRect(g.Rect(3.5, 8.5, 9, 6));
}

void DrawPrint(QPainter& p, const Grid& g, const Inks& ink) {
    p.setBrush(ink.paper);
    p.drawRect(g.Rect(4.5, 1.5, 7, 5));  // paper in
    p.setBrush(ink.Shade(0.29));
    p.drawRoundedRect(g.Rect(1.5, 6.5, 13, 6), g.Unit(), g.Unit());
    p.setBrush(ink.paper);
    p.drawRect(g.Rect(4.5, 10.5, 7, 4));  // paper out
}

void DrawRadio(QPainter& p, const Grid& g, const Inks& ink, bool read) {
    // A radio with an arrow: down into the computer (read) or up into the radio (write).
    p.setBrush(ink.Shade(0.65));
    p.drawRoundedRect(g.Rect(1.5, 4.5, 6, 10), g.Unit(), g.Unit());
    p.drawLine(g.P(3.5, 4.5), g.P(3.5, 0.5));  // antenna
    p.setPen(Qt::NoPen);
    p.setBrush(ink.Legible(read ? QColor(30, 120, 200) : QColor(200, 90, 30)));
    if (read) {
        p.drawPath(g.Path({{10, 2}, {13, 2}, {13, 8}, {15.5, 8}, {11.5, 13}, {7.5, 8}, {10, 8}}));
    } else {
        p.drawPath(g.Path({{10, 14}, {13, 14}, {13, 8}, {15.5, 8}, {11.5, 3}, {7.5, 8}, {10, 8}}));
    }
}

// Draws on demand, so that every size and device pixel ratio gets its own drawing and a
// change of the palette shows at the next repaint.
class DrawnEngine : public QIconEngine {
  public:
    explicit DrawnEngine(Drawn kind) : m_kind(kind) {}

    QIconEngine* clone() const override { return new DrawnEngine(m_kind); }
    QString key() const override { return QStringLiteral("tavrik-drawn"); }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = std::min(size.width(), size.height());
        return {side, side};
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal) override {
        const int side = std::max(1, std::min(size.width(), size.height()));
        const QPalette palette = QGuiApplication::palette();
        QPixmap drawn = QPixmap::fromImage(DrawIconImage(m_kind, side, palette));
        if (mode == QIcon::Disabled) {
            QStyleOption option;
            option.palette = palette;
            drawn = QApplication::style()->generatedIconPixmap(QIcon::Disabled, drawn, &option);
        }
        return drawn;
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal ratio =
            painter->device() != nullptr ? painter->device()->devicePixelRatioF() : qreal(1);
        QPixmap drawn = scaledPixmap(rect.size() * ratio, mode, state, ratio);
        drawn.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect.topLeft(), drawn);
    }

  private:
    Drawn m_kind;
};

}  // namespace

QImage DrawIconImage(Drawn kind, int pixels, const QPalette& palette) {
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const Grid grid(pixels);
    const Inks ink(palette);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(ink.line, grid.Line());
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    switch (kind) {
        case Drawn::NewFile:
            DrawNewFile(p, grid, ink);
            break;
        case Drawn::OpenFile:
            DrawOpenFile(p, grid);
            break;
        case Drawn::SaveFile:
            DrawSaveFile(p, grid, ink);
            break;
        case Drawn::Print:
            DrawPrint(p, grid, ink);
            break;
        case Drawn::ReadRadio:
        case Drawn::WriteRadio:
            DrawRadio(p, grid, ink, kind == Drawn::ReadRadio);
            break;
    }
    return image;
}

// Drawing them costs less at start-up than decoding the style's bitmaps.
QIcon DrawnIcon(Drawn kind) {
    return QIcon(new DrawnEngine(kind));
}

QIcon ThemeIcon(const char* name, const QIcon& fallback) {
    // Without a desktop's theme Qt looks in "hicolor", the fallback theme, which by the icon
    // theme rules holds application icons only: the lookup would parse its whole index to
    // find nothing, a good part of the start-up under X.
    const QString theme = QIcon::themeName();
    if (theme.isEmpty() || theme == QLatin1String("hicolor")) {
        return fallback;
    }
    return QIcon::fromTheme(QString::fromLatin1(name), fallback);
}

}  // namespace tavrik::gui

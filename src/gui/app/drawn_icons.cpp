#include "app/drawn_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace tavrik::gui {

// Drawing them costs less at start-up than decoding the style's bitmaps.
QIcon DrawnIcon(Drawn kind) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(40, 40, 40);
    if (kind == Drawn::NewFile) {
        // A sheet of paper with its top right corner folded down.
        QPainterPath sheet;
        sheet.moveTo(3.5, 1.5);
        sheet.lineTo(9.5, 1.5);
        sheet.lineTo(13.5, 5.5);
        sheet.lineTo(13.5, 14.5);
        sheet.lineTo(3.5, 14.5);
        sheet.closeSubpath();
        p.setPen(ink);
        p.setBrush(Qt::white);
        p.drawPath(sheet);
        QPainterPath fold;
        fold.moveTo(9.5, 1.5);
        fold.lineTo(9.5, 5.5);
        fold.lineTo(13.5, 5.5);
        p.setBrush(QColor(210, 210, 210));
        p.drawPath(fold);
        return QIcon(pixmap);
    }
    if (kind == Drawn::OpenFile) {
        // A folder with its front flap tilted open.
        const QColor folder(230, 180, 60);
        p.setPen(ink);
        p.setBrush(folder.darker(115));
        QPainterPath back;
        back.moveTo(1.5, 3.5);
        back.lineTo(5.5, 3.5);
        back.lineTo(7, 5);
        back.lineTo(12.5, 5);
        back.lineTo(12.5, 13.5);
        back.lineTo(1.5, 13.5);
        back.closeSubpath();
        p.drawPath(back);
        p.setBrush(folder);
        QPainterPath flap;
        flap.moveTo(1.5, 13.5);
        flap.lineTo(4, 7.5);
        flap.lineTo(15.5, 7.5);
        flap.lineTo(12.5, 13.5);
        flap.closeSubpath();
        p.drawPath(flap);
        return QIcon(pixmap);
    }
    if (kind == Drawn::SaveFile) {
        // A floppy disk: the body, its metal shutter at the top and the label below.
        p.setPen(ink);
        p.setBrush(QColor(60, 90, 160));
        QPainterPath body;
        body.moveTo(1.5, 1.5);
        body.lineTo(12.5, 1.5);
        body.lineTo(14.5, 3.5);
        body.lineTo(14.5, 14.5);
        body.lineTo(1.5, 14.5);
        body.closeSubpath();
        p.drawPath(body);
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(4.5, 1.5, 7, 4));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(60, 90, 160));
        p.drawRect(QRectF(8.5, 2.5, 2, 2));
        p.setPen(ink);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3.5, 8.5, 9, 6));
        return QIcon(pixmap);
    }
    if (kind == Drawn::Print) {
        p.setPen(ink);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 1.5, 7, 5));  // paper in
        p.setBrush(QColor(180, 180, 180));
        p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1, 1);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 10.5, 7, 4));  // paper out
        return QIcon(pixmap);
    }
    // A radio with an arrow: down into the computer (read) or up into the radio (write).
    p.setPen(ink);
    p.setBrush(QColor(90, 90, 90));
    p.drawRoundedRect(QRectF(1.5, 4.5, 6, 10), 1, 1);
    p.drawLine(QPointF(3, 4.5), QPointF(3, 0.5));  // antenna
    p.setPen(Qt::NoPen);
    p.setBrush(kind == Drawn::ReadRadio ? QColor(30, 120, 200) : QColor(200, 90, 30));
    QPainterPath arrow;
    if (kind == Drawn::ReadRadio) {
        arrow.moveTo(10, 2);
        arrow.lineTo(13, 2);
        arrow.lineTo(13, 8);
        arrow.lineTo(15.5, 8);
        arrow.lineTo(11.5, 13);
        arrow.lineTo(7.5, 8);
        arrow.lineTo(10, 8);
    } else {
        arrow.moveTo(10, 14);
        arrow.lineTo(13, 14);
        arrow.lineTo(13, 8);
        arrow.lineTo(15.5, 8);
        arrow.lineTo(11.5, 3);
        arrow.lineTo(7.5, 8);
        arrow.lineTo(10, 8);
    }
    arrow.closeSubpath();
    p.drawPath(arrow);
    return QIcon(pixmap);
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

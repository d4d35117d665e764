// Draws the images embedded in the library: the two 16 x 16 station check box
// indicators with their 32 x 32 "@2x" variants for displays at twice the
// density, the two 500 x 500 dialog icons (drawn scaled down into at most
// 75 x 75, so they are sharp at any scale as they are), and the 6 x 6 focus
// frame of the panel's controls (a border image: its 1 px rings are stretched
// with the border, 2 px each at twice the density).
//
// Usage: drawicons [output directory]   (default: the current directory)
//
// Build it with the optional target "drawicons" of the resources folder, run
// it from resources/ctrl and commit the images it writes.

#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRectF>
#include <QString>

#include <cstdio>

namespace {

// ratio 2 draws the same box on 32 x 32 pixels, for the "@2x" variant.
QImage checkBox(bool checked, int ratio)
{
    QImage image(16 * ratio, 16 * ratio, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(ratio, ratio);
    // Dark frame, white inside.
    painter.setPen(QPen(QColor(64, 64, 64), 1));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(0.5, 0.5, 15, 15));
    if (checked) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(QColor(32, 32, 32), 2.2);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        QPainterPath tick;
        tick.moveTo(3.8, 8.2);
        tick.lineTo(6.7, 11.2);
        tick.lineTo(12.2, 4.6);
        painter.drawPath(tick);
    }
    painter.end();
    return image.convertToFormat(QImage::Format_Grayscale8);
}

// Light-blue rounded square on a transparent background.
void paintPlate(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(96, 168, 232));
    painter.drawRoundedRect(QRectF(12, 12, 476, 476), 72, 72);
}

QImage information()
{
    QImage image(500, 500, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintPlate(painter);
    painter.setBrush(Qt::white);
    // A bar that narrows downwards, rounded at the top, and the dot below it.
    QPainterPath bar;
    bar.moveTo(218, 120);
    bar.arcTo(QRectF(218, 88, 64, 64), 180, -180);
    bar.lineTo(264, 322);
    bar.quadTo(250, 336, 236, 322);
    bar.closeSubpath();
    painter.drawPath(bar);
    painter.drawEllipse(QPointF(250, 395), 34, 34);
    painter.end();
    return image;
}

QImage question()
{
    QImage image(500, 500, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintPlate(painter);
    // The hook: an arc over the top, bending back into a short stem.
    QPen pen(Qt::white, 54);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    QPainterPath hook;
    const QRectF circle(165, 100, 170, 170);
    hook.arcMoveTo(circle, 165);
    hook.arcTo(circle, 165, -235);
    hook.quadTo(250, 280, 250, 318);
    painter.drawPath(hook);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(250, 398), 33, 33);
    painter.end();
    return image;
}

// The focus frame of the panel's controls: a white outer ring and a black
// inner ring, 1 px each, around a transparent middle.
QImage focusFrame()
{
    const int side = 6;
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const int depth = qMin(qMin(x, y), qMin(side - 1 - x, side - 1 - y));
            if (depth == 0)
                image.setPixel(x, y, qRgb(255, 255, 255));
            else if (depth == 1)
                image.setPixel(x, y, qRgb(0, 0, 0));
        }
    }
    return image;
}

bool save(const QImage &image, const QDir &dir, const char *name)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "drawicons: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    bool ok = save(checkBox(false, 1), dir, "checkbox_no.png");
    ok = save(checkBox(true, 1), dir, "checkbox_yes.png") && ok;
    ok = save(checkBox(false, 2), dir, "checkbox_no@2x.png") && ok;
    ok = save(checkBox(true, 2), dir, "checkbox_yes@2x.png") && ok;
    ok = save(information(), dir, "information.png") && ok;
    ok = save(question(), dir, "Question.png") && ok;
    ok = save(focusFrame(), dir, "focusframe.png") && ok;
    return ok ? 0 : 1;
}

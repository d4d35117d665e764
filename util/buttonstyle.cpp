#include "util/buttonstyle.h"

#include <QByteArray>

#include <cstdio>

namespace {

// Two %s: the colours of the top and the bottom stop.
const char gradientTemplate[] = "background-color : qlineargradient(spread:pad, x1:0, y1:0, x2:0, "
                                "y2:1, stop:0 %s, stop:1 %s);";

// One %s: a filled gradient declaration.
const char buttonTemplate[] = "QPushButton { %s } QPushButton:disabled{ background-color: rgb(225, "
                              "225, 225); } QPushButton:pressed{ background-color: "
                              "rgb(254,227,0);} QPushButton {color:black;border-style:outset; "
                              "border-width:0px;}";

// Maps the result of snprintf onto the length of the written text or -1.
int checkedLength(int written, size_t size)
{
    if (written < 0 || size_t(written) >= size)
        return -1;
    return written;
}

QByteArray gradientText(const char *colour)
{
    if (!colour)
        colour = "";
    const int length = std::snprintf(nullptr, 0, gradientTemplate, colour, colour);
    if (length <= 0)
        return QByteArray();
    QByteArray text(length, '\0');
    std::snprintf(text.data(), size_t(length) + 1, gradientTemplate, colour, colour);
    return text;
}

QByteArray buttonText(const char *colour)
{
    const QByteArray fill = gradientText(colour);
    const int length = std::snprintf(nullptr, 0, buttonTemplate, fill.constData());
    if (length <= 0)
        return QByteArray();
    QByteArray text(length, '\0');
    std::snprintf(text.data(), size_t(length) + 1, buttonTemplate, fill.constData());
    return text;
}

} // namespace

const char ButtonStyle::normalColour[] = "rgba(200,208,241,255)";
const char ButtonStyle::activeColour[] = "rgba(255,227,0,255)";
const char ButtonStyle::yellowDisabledStyle[] = "QPushButton:disabled{ background-color: rgb(255, "
                                                "227, 0); color:black;border-style:outset; "
                                                "border-width:0px;}";

int ButtonStyle::gradient(const char *colour, char *buffer, size_t size)
{
    if (!buffer || size == 0)
        return -1;
    if (!colour)
        colour = "";
    return checkedLength(std::snprintf(buffer, size, gradientTemplate, colour, colour), size);
}

int ButtonStyle::button(const char *colour, char *buffer, size_t size)
{
    if (!buffer || size == 0)
        return -1;
    // The declaration is built in full first, so a small buffer only cuts the
    // final text, never the declaration inside it.
    const QByteArray fill = gradientText(colour);
    return checkedLength(std::snprintf(buffer, size, buttonTemplate, fill.constData()), size);
}

QString ButtonStyle::gradient(const char *colour)
{
    return QString::fromLatin1(gradientText(colour));
}

QString ButtonStyle::button(const char *colour)
{
    return QString::fromLatin1(buttonText(colour));
}

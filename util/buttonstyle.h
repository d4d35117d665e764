#ifndef BUTTONSTYLE_H
#define BUTTONSTYLE_H

#include <QString>

#include <cstddef>

// The push-button style sheet texts of the panel and its dialogs.
class ButtonStyle
{
public:
    // Light blue-grey of an idle button.
    static const char normalColour[];
    // Yellow of an active button.
    static const char activeColour[];
    // Style of a start button that is disabled while its source runs: yellow.
    static const char yellowDisabledStyle[];

    // Writes the gradient declaration with both stops in colour into buffer.
    // Returns the length of the text, or -1 if it did not fit (the text is then
    // cut). The buffer is always NUL-terminated when size is not 0.
    static int gradient(const char *colour, char *buffer, size_t size);
    // Writes the whole button style, filled with the gradient of colour, into
    // buffer; returns and terminates as gradient() does.
    static int button(const char *colour, char *buffer, size_t size);

    static QString gradient(const char *colour);
    static QString button(const char *colour);
};

#endif // BUTTONSTYLE_H

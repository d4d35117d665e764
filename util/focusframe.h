#ifndef FOCUSFRAME_H
#define FOCUSFRAME_H

#include <QString>

// The frame that shows which control has the keyboard focus: 2 px along the
// control's edge, drawn by the style sheets.
//
// No single colour stands out against both the panel's dark blue and its
// light controls (the light blue-grey buttons need a frame darker than the
// blue can take), so on the panel the frame has two rings: a white outer one
// against the background and a black inner one against the control. On the
// light grey of the dialogs one black frame stands out against both.
class FocusFrame
{
public:
    enum Surface { Dark, Light };

    // The rule that frames every kind of focusable control on the surface.
    // A widget's own style sheet wins over its parents', so a control whose
    // own sheet sets its border (the push-button styles) carries the rule
    // itself; the others take it from the surface's sheet.
    static QString rule(Surface surface);

    // The sheet of a surface: declarations (a sheet without selector, which
    // applies to the widget and everything inside it) for every widget, and
    // the rule.
    static QString surfaceSheet(const QString &declarations, Surface surface);

    // A style sheet with selectors (a push-button style, the station grid's)
    // with the rule after it.
    static QString appended(const QString &style, Surface surface);
};

#endif // FOCUSFRAME_H

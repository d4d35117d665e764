#include "util/focusframe.h"

namespace {

const char selectors[] = "QPushButton:focus, QCheckBox:focus, QComboBox:focus, QSlider:focus, "
                         "QAbstractScrollArea:focus";

// The image holds both rings, 1 px each, around a transparent middle; the
// border image stretches its edges along the control.
const char darkFrame[] = "border-style: solid; border-width: 2px; "
                         "border-image: url(:/ctrl/focusframe.png) 2 2 2 2 stretch stretch;";

const char lightFrame[] = "border: 2px solid rgb(0, 0, 0);";

} // namespace

QString FocusFrame::rule(Surface surface)
{
    return QStringLiteral("%1 { %2 }")
            .arg(QLatin1String(selectors), QLatin1String(surface == Dark ? darkFrame : lightFrame));
}

QString FocusFrame::surfaceSheet(const QString &declarations, Surface surface)
{
    return QStringLiteral("* { %1 } %2").arg(declarations, rule(surface));
}

QString FocusFrame::appended(const QString &style, Surface surface)
{
    return style + QLatin1Char(' ') + rule(surface);
}

#include "platform/qmfcapp.h"

#include <QApplication>

namespace {

// The toolkit's process-wide settings the library makes for the application
// it creates, and what they were before, so that a host that makes its own
// application after ours finds them as it left them.
struct ToolkitSettings
{
    bool pluginApplication = false;
    bool dontUseNativeMenuBar = false;
    bool enableHighDpiScaling = false;
    bool highDpiPixmaps = false;
    Qt::HighDpiScaleFactorRoundingPolicy roundingPolicy =
            Qt::HighDpiScaleFactorRoundingPolicy::Round;

    static ToolkitSettings current()
    {
        ToolkitSettings settings;
        settings.pluginApplication = QCoreApplication::testAttribute(Qt::AA_PluginApplication);
        settings.dontUseNativeMenuBar =
                QCoreApplication::testAttribute(Qt::AA_DontUseNativeMenuBar);
        settings.enableHighDpiScaling =
                QCoreApplication::testAttribute(Qt::AA_EnableHighDpiScaling);
        settings.highDpiPixmaps = QCoreApplication::testAttribute(Qt::AA_UseHighDpiPixmaps);
        settings.roundingPolicy = QGuiApplication::highDpiScaleFactorRoundingPolicy();
        return settings;
    }

    void restore() const
    {
        QCoreApplication::setAttribute(Qt::AA_PluginApplication, pluginApplication);
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar, dontUseNativeMenuBar);
        QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling, enableHighDpiScaling);
        QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, highDpiPixmaps);
        QGuiApplication::setHighDpiScaleFactorRoundingPolicy(roundingPolicy);
    }
};

struct PluginApplication
{
    int argc = 1;
    char name[8] = "papanel";
    char *argv[2] = {name, nullptr};
    QApplication *app = nullptr;
    ToolkitSettings before;
};

PluginApplication &pluginApplication()
{
    static PluginApplication state;
    return state;
}

// The settings for an application inside a host that has its own windows.
//
// A plug-in application: the toolkit leaves the process's state to the host.
// On Windows this keeps the host's DPI awareness, which the platform plug-in
// would otherwise declare per-monitor for the whole process.
//
// The toolkit's high-DPI scaling, so that the panel keeps the proportions it
// was laid out for at any display scale, with fractional factors as they are
// (150% stays 1.5 and does not become 2). Where the host has chosen (either
// scaling attribute, a rounding policy other than the default) or the
// environment has (QT_ENABLE_HIGHDPI_SCALING=0 and QT_AUTO_SCREEN_SCALE_FACTOR=0
// veto the attribute, QT_SCALE_FACTOR_ROUNDING_POLICY overrides the policy),
// the toolkit follows that choice.
//
// Images drawn with their pixel ratio (the @2x variants of the resources).
//
// PAPANEL_SCALE chooses for a host that wants the panel at a scale of its
// own: "auto" (the default) follows the screens as above, a number from 0.5
// to 4 is the scale on every screen. Returns that number, or 0 for auto or
// where the host or the environment has chosen the scaling itself.
qreal applyPluginSettings()
{
    QCoreApplication::setAttribute(Qt::AA_PluginApplication);
    const bool hostChose = QCoreApplication::testAttribute(Qt::AA_EnableHighDpiScaling)
            || QCoreApplication::testAttribute(Qt::AA_DisableHighDpiScaling);
    const qreal fixed = hostChose || qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
            ? 0
            : QMfcApp::requestedScale(qgetenv("PAPANEL_SCALE"));
    if (!hostChose && fixed == 0)
        QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    if (QGuiApplication::highDpiScaleFactorRoundingPolicy()
        == Qt::HighDpiScaleFactorRoundingPolicy::Round)
        QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
                Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
    return fixed;
}

// The toolkit takes a fixed factor only from QT_SCALE_FACTOR, which it reads
// while the application is made: set for that moment alone, and then taken
// away again, so that the host's environment is as it was.
class ScaleFactorVariable
{
public:
    explicit ScaleFactorVariable(qreal factor)
        : m_set(factor > 0)
    {
        if (m_set)
            qputenv("QT_SCALE_FACTOR", QByteArray::number(factor));
    }
    ~ScaleFactorVariable()
    {
        if (m_set)
            qunsetenv("QT_SCALE_FACTOR");
    }
    ScaleFactorVariable(const ScaleFactorVariable &) = delete;
    ScaleFactorVariable &operator=(const ScaleFactorVariable &) = delete;

private:
    bool m_set;
};

} // namespace

double QMfcApp::requestedScale(const QByteArray &value)
{
    const QByteArray text = value.trimmed();
    bool ok = false;
    const double scale = text.toDouble(&ok);
    if (!ok || !(scale >= 0.5 && scale <= 4))
        return 0;
    return scale;
}

bool QMfcApp::pluginInstance(void *instance)
{
    (void)instance;
    if (QCoreApplication::instance())
        return false;
    PluginApplication &state = pluginApplication();
    state.before = ToolkitSettings::current();
    {
        const ScaleFactorVariable scale(applyPluginSettings());
        // The application keeps references to argc and argv for its lifetime.
        state.app = new QApplication(state.argc, state.argv);
    }
    // Closing the last panel must not end the host's loop on our behalf.
    state.app->setQuitOnLastWindowClosed(false);
    return true;
}

void QMfcApp::releaseInstance()
{
    PluginApplication &state = pluginApplication();
    if (!state.app)
        return;
    delete state.app;
    state.app = nullptr;
    state.before.restore();
}

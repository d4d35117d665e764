#ifndef PAPANEL_TESTS_PANELFIXTURE_H
#define PAPANEL_TESTS_PANELFIXTURE_H

#include "panel/mainform.h"
#include <papanel/hostinterface.h>

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

// What a host received through one of its five functions.
struct HostCall
{
    enum Kind { Start, Stop, Added, Modified, Deleted };
    Kind kind;
    QByteArray mask; // the 10 bytes of the selection mask (commands only)
    PaCommand command; // commands only
    PAInfo message; // text message reports only
    int context;
};

// Records every call of the host functions; a test clears it as it needs.
class HostRecorder
{
public:
    static QList<HostCall> &calls();
    static void clear() { calls().clear(); }
    static QList<HostCall> commands(); // Start and Stop only
    // Run inside every recorded call, after it was recorded (may be empty).
    static std::function<void(const HostCall &)> &hook();
};

// The three host blocks, filled the way a small station host would fill them,
// with the recording functions in their slots.
class PanelBlocks
{
public:
    PanelBlocks();

    StationConfigBlock &stations() { return *stationBlock; }
    ZoneConfigBlock &zones() { return *zoneBlock; }
    AudioConfigBlock &audio() { return *audioBlock; }

    // Appends a station or zone and bumps the count.
    void addStation(int stationNo, const QByteArray &name, const QByteArray &groupNo = "G1");
    void addZone(int zoneNo, const QByteArray &name);
    void addMessage(int id, const QByteArray &title, const QByteArray &content);
    void setPreRecord(const QVector<AudioItem> &items);
    void setBgMusic(const QVector<AudioItem> &items);
    // A host that wants no reports: every function slot null.
    void clearFunctions();

    static AudioItem item(int id, const QByteArray &name);

private:
    std::unique_ptr<StationConfigBlock> stationBlock;
    std::unique_ptr<ZoneConfigBlock> zoneBlock;
    std::unique_ptr<AudioConfigBlock> audioBlock;
    std::vector<AudioItem> preRecord;
    std::vector<AudioItem> bgMusic;
};

// A panel in a host container, shown and initialised.
class PanelHost
{
public:
    explicit PanelHost(PanelBlocks &blocks, int context = 77, bool show = true);
    ~PanelHost();

    MainForm *panel() const { return form.data(); }
    QWidget *container() const { return window.data(); }
    // Deletes the container (and the panel with it), as CloseDialog does.
    void close();

    template<class T> T *widget(const char *name) const;
    template<class T> T *widget(const QByteArray &name) const
    {
        return widget<T>(name.constData());
    }

    // Starting point of most tests: stations chosen and the given zone boxes checked.
    void selectStations(const QByteArray &bits, const QStringList &names);
    void checkZones(const QList<int> &boxes);
    void click(const char *buttonName);

private:
    QPointer<QWidget> window;
    QPointer<MainForm> form;
};

// A settable clock for the countdown.
class TestClock
{
public:
    static void install();
    static void uninstall();
    static void set(qint64 ms);
    static void advance(qint64 ms);
};

// text in the host's encoding, GB18030.
QByteArray gb(const QString &text);

// Closes the next modal dialog that comes up: the one whose exec is running.
// answer: the name of the button to press, or empty to close it from the title bar.
void answerNextDialog(const QString &button, QString *seenText = nullptr);

template<class T> T *PanelHost::widget(const char *name) const
{
    return form ? form->findChild<T *>(QString::fromLatin1(name)) : nullptr;
}

// While it lives, closes every modal dialog that comes up (from its title bar)
// and keeps the texts they showed, so that a test expecting none cannot hang.
class ModalWatch
{
public:
    ModalWatch();
    ~ModalWatch();
    const QStringList &texts() const { return seen; }

private:
    QStringList seen;
    class QTimer *poll;
};

#endif // PAPANEL_TESTS_PANELFIXTURE_H

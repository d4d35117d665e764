#ifndef PAPANEL_OPTIONWIDGETS_H
#define PAPANEL_OPTIONWIDGETS_H

#include <QMetaObject>

#include <array>

class BroadcastSession;
class QObject;

namespace Ui {
class MainForm;
}

// The panel's option widgets: the play count, the two catalogues, the volume
// slider, the text message list and the editor that shows a message. They are
// filled from the session, and what they show goes to the session as it
// changes, for every record to carry.
class OptionWidgets
{
public:
    // context: the object the forwarding connections belong to.
    OptionWidgets(Ui::MainForm *ui, BroadcastSession &session, QObject *context);
    // Nothing reaches the session any more.
    ~OptionWidgets();
    OptionWidgets(const OptionWidgets &) = delete;
    OptionWidgets &operator=(const OptionWidgets &) = delete;

    // Back at their start: 20 play counts, the catalogues, volume 60, the list
    // with its first message shown.
    void fill();
    void fillPlayCounts();
    void fillCatalogues();
    void setUpVolumeSlider();
    void fillTextMessageList();
    // The list anew after a change, its first row current.
    void refreshTextMessageList();
    // The editor shows the message of row (below 0: the first), or nothing.
    void showMessageOf(int row);

private:
    Ui::MainForm *ui;
    BroadcastSession &session;
    std::array<QMetaObject::Connection, 4> forwarding;
};

#endif // PAPANEL_OPTIONWIDGETS_H

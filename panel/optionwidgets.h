#ifndef PAPANEL_OPTIONWIDGETS_H
#define PAPANEL_OPTIONWIDGETS_H

#include <QMetaObject>

#include <array>

class BroadcastSession;
class QObject;
struct SessionState;

namespace Ui {
class MainForm;
}

// The panel's option widgets: the play count, the two catalogues, the volume
// slider, the text message list and the editor that shows a message. They show
// what the session has, and the operator's choices in them go to the session.
class OptionWidgets
{
public:
    // context: the object the forwarding connections belong to.
    OptionWidgets(Ui::MainForm *ui, BroadcastSession &session, QObject *context);
    // Nothing reaches the session any more.
    ~OptionWidgets();
    OptionWidgets(const OptionWidgets &) = delete;
    OptionWidgets &operator=(const OptionWidgets &) = delete;

    // Filled anew: 20 play counts, the catalogues, volume 60, the message list,
    // each showing the session's choice.
    void fill(const SessionState &state);
    // The message list anew after a change, with the session's row current.
    void showMessages(const SessionState &state);
    // The editor shows what the session put there, when that changed.
    void showEditor(const SessionState &state);

private:
    void setUpVolumeSlider();

    Ui::MainForm *ui;
    BroadcastSession &session;
    std::array<QMetaObject::Connection, 4> forwarding;
    // The session's count of editor changes the editor shows.
    int shownEditorChanges = -1;
};

#endif // PAPANEL_OPTIONWIDGETS_H

#ifndef FAKEPANEL_H
#define FAKEPANEL_H

#include <QWidget>

// Stands in for the panel as a dialog's parent: it has the panel's three
// close signals.
class FakePanel : public QWidget
{
    Q_OBJECT

public:
    explicit FakePanel(QWidget *parent = nullptr)
        : QWidget(parent)
    { }

    void closeMessageDialogs() { emit closeMessageDlgSignal(); }
    void closeEditorDialogs() { emit closeAddinfoDlgSignal(); }
    void closeStationDialogs() { emit closeStationSelDlgSignal(); }

signals:
    void closeMessageDlgSignal();
    void closeAddinfoDlgSignal();
    void closeStationSelDlgSignal();
};

#endif // FAKEPANEL_H

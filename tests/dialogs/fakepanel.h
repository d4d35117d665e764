#ifndef FAKEPANEL_H
#define FAKEPANEL_H

#include <QWidget>

// Stands in for the panel as a dialog's parent. The panel ends a running
// dialog with reject(), as its dialog keeper does.
class FakePanel : public QWidget
{
    Q_OBJECT

public:
    explicit FakePanel(QWidget *parent = nullptr)
        : QWidget(parent)
    { }
};

#endif // FAKEPANEL_H

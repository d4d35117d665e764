#ifndef DWLQWARNINGBOX_H
#define DWLQWARNINGBOX_H

#include "util/dwlqmessagebox.h"

// A warning box with an OK button.
class DWLQWarningBox : public DWLQMessageBox
{
    Q_OBJECT

public:
    explicit DWLQWarningBox(QWidget *parent = nullptr);
};

#endif // DWLQWARNINGBOX_H

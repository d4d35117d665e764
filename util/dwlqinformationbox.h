#ifndef DWLQINFORMATIONBOX_H
#define DWLQINFORMATIONBOX_H

#include "util/dwlqmessagebox.h"

// A notice box with an OK button.
class DWLQInformationBox : public DWLQMessageBox
{
    Q_OBJECT

public:
    explicit DWLQInformationBox(QWidget *parent = nullptr);
};

#endif // DWLQINFORMATIONBOX_H

#ifndef DWLQCONFIRMBOX_H
#define DWLQCONFIRMBOX_H

#include "util/dwlqmessagebox.h"

// An OK/Cancel question box; it shows the information icon.
class DWLQConfirmBox : public DWLQMessageBox
{
    Q_OBJECT

public:
    explicit DWLQConfirmBox(QWidget *parent = nullptr);
};

#endif // DWLQCONFIRMBOX_H

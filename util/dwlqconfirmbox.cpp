/*
 * Picks the base's table row with a Cancel button by passing Confirm, index 2.
 */
#include "util/dwlqconfirmbox.h"

DWLQConfirmBox::DWLQConfirmBox(QWidget *parent)
    : DWLQMessageBox(parent, Confirm)
{ }

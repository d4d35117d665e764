/*
 * Warning here is the base's Kind, hiding QMessageBox::Warning, and selects fixedBoxes[0].
 */
#include "util/dwlqwarningbox.h"

DWLQWarningBox::DWLQWarningBox(QWidget *parent)
    : DWLQMessageBox(parent, Warning)
{ }

/*
 * Passes Information, value 1, so the base constructor sets everything from fixedBoxes[1].
 */
#include "util/dwlqinformationbox.h"

DWLQInformationBox::DWLQInformationBox(QWidget *parent)
    : DWLQMessageBox(parent, Information)
{ }

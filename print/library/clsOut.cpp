/*
 * Stores the settings file name and the company texts in library-wide globals, where later report
 * windows read them. Each print job runs in its own report window, parented to the active window,
 * which takes the custom keys and values set here.
 */
#include "library/clsOut.h"

#include <QApplication>
#include <QWidget>

#include "library/PrintGlobals.h"
#include "library/frmPrint.h"

void clsOut::SetIniFile(const QString& tIniFile) {
    gIniFile = tIniFile;
}
void clsOut::SetCompany(const QString& OurCompany) {
    gOurCompany = OurCompany;
}
void clsOut::SetAddress(const QString& OurAddress) {
    gOurAddress = OurAddress;
}

bool clsOut::PrintCommon(short ModeIndex, bool IsPrint, const olvaster::GridSource* tGrid, bool IsCheckGrid,
                         bool IsOnlyCustom) {
    // A new window for every job; it goes when the job ends.
    frmPrint window(QApplication::activeWindow());
    // The window is destroyed on return, so a modal preview has already closed by then.
    return window.PrintCommon(ModeIndex, IsPrint, tGrid, IsCheckGrid, IsOnlyCustom, customKey_, customValue_);
}

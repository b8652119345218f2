#pragma once

#include <QString>
#include <QVariant>

namespace olvaster {
class GridSource;
}

// The print entry object, the one way into the print library: the program creates one per print or
// preview request, hands it the settings file, the company texts and the custom items, and calls
// PrintCommon with the grid.
class clsOut {
public:
    void SetIniFile(const QString& tIniFile);
    void SetCompany(const QString& OurCompany);
    void SetAddress(const QString& OurAddress);
    // An array (list) of keys looked up in the layout's custom section, and the value printed for each.
    void CustomKey(const QVariant& tValue) { customKey_ = tValue; }
    void CustomValue(const QVariant& tValue) { customValue_ = tValue; }

    // One job in a new report window: IsPrint prints every page at once, otherwise the preview window
    // is shown modally and the call returns when it closes. IsCheckGrid prints a copy of the grid down
    // to its first row with a blank first cell. False when the job could not start (no grid); drawing
    // failures are shown by the library itself.
    bool PrintCommon(short ModeIndex, bool IsPrint, const olvaster::GridSource* tGrid, bool IsCheckGrid,
                     bool IsOnlyCustom);

private:
    QVariant customKey_;
    QVariant customValue_;
};

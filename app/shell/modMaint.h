#pragma once

#include <QString>
#include <QStyle>
#include <initializer_list>

class QDialog;
class QEvent;
class QLabel;
class QObject;
class QPushButton;
struct DbJobResult;

// What the database maintenance dialogs (backup, restore, repair, clearing) share.

// The dialogs' look: no help button, grey background, the picture, and the icons of OK (may be null) and
// Cancel.
void InitMaintDialog(QDialog* dialog, QLabel* picture, QStyle::StandardPixmap icon, QPushButton* ok,
                     QPushButton* cancel);

// The dialogs' keys: Escape closes, F2 presses OK (when there is one and it is enabled), Enter in one of
// the fields moves on. True when the event was one of these and is done with.
bool MaintDialogKey(QDialog* dialog, QPushButton* ok, QObject* watched, QEvent* event,
                    std::initializer_list<const QObject*> fields);

// Shows the outcome of a step: done, or failed followed by what failed. Returns r.ok.
bool ReportDbJob(const DbJobResult& r, const QString& done, const QString& failed, const QString& title);

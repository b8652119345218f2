#pragma once

#include <QString>
#include <QStyle>
#include <initializer_list>

class QDialog;
class QEvent;
class QLabel;
class QObject;
class QPushButton;
class QWidget;
struct DbJobResult;

// What the database maintenance dialogs (backup, restore, repair, clearing) share.

// The dialogs' look: no help button, grey background, the picture, and the icons of OK (may be null) and
// Cancel.
void InitMaintDialog(QDialog* dialog, QLabel* picture, QStyle::StandardPixmap icon, QPushButton* ok,
                     QPushButton* cancel);

// The dialogs' keys: Escape clicks Cancel, F2 clicks OK (when there is one), each while its button may be
// clicked; Enter in one of the fields moves on. True when the event was one of these and is done with.
bool MaintDialogKey(QPushButton* ok, QPushButton* cancel, QObject* watched, QEvent* event,
                    std::initializer_list<const QObject*> fields);

// Shows the outcome of a step: done, or failed followed by what failed. Returns r.ok.
bool ReportDbJob(const DbJobResult& r, const QString& done, const QString& failed, const QString& title);

// Ends a step that closed the program's connection (restore, repair), its dialog disabled meanwhile: a
// failure is told first, in the step's own words; the connection is then opened again (ReopenDatabase: as
// long as another workstation holds the database, the user is told and it is tried again at his word), the
// dialog is enabled, and a success is told. When the user chooses to leave instead, or the database cannot
// be opened for another reason, the program ends (EndApplication). reopen false: the step failed with the
// connection closed before it; it stays closed. Returns r.ok.
bool FinishClosingJob(QWidget* dialog, const DbJobResult& r, const QString& done, const QString& failed,
                      const QString& title, bool reopen = true);

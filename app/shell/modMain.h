#pragma once

#include <QString>
#include <functional>

// Start-up, the database connection and the orderly end of the program.

// The single-instance lock. True when this process now holds it (until the process ends, or
// ReleaseInstanceLock); false when another process holds it. A lock file that cannot be opened at all
// does not stop the program.
bool AcquireInstanceLock(const QString& lockPath);
void ReleaseInstanceLock();
// The lock of one user and one program folder: a file named after the folder (its canonical path), in
// the user's runtime folder ($XDG_RUNTIME_DIR), else in a folder of the user's own in the temporary
// folder. Other users, and other program folders, have locks of their own. Empty when no such folder can
// be had (the program then starts without a lock).
QString DefaultInstanceLockPath(const QString& programFolder);
// The folder of the running program, read before anything else is set up.
QString RunningProgramFolder();

// The start-up after the instance test: the program folder becomes current, the splash window shows and
// the database opens (a failure ends the program); the splash window's timer then runs StartApplication.
void Main();

// Opens gConn on program folder + "/Data/Pelkam.mdb" with the key of the configuration file (section
// DATABASE, key PASSWORD). Another workstation's hold on the database (a long write, its restore or repair)
// is waited for (the maintenance wait, under the lock-wait window); when it outlasts the wait, the user is
// told and chooses to try again (as often as it takes) or to leave the program: it never ends on its own
// while the hold may pass. False when the database is not open: the user chose to leave, or it cannot be
// opened for another reason (told in that reason's own words); the caller ends the program then.
bool OpenDatabase();
// The same after a maintenance step closed the connection, the message titled `title` and worded for a
// reopening.
bool ReopenDatabase(const QString& title);

// Login, the logged-in user's globals, terminal settings, item lists, company profile, main window.
void StartApplication();

// Closes every window, erases the item lists, closes gConn and ends the process. Under a test handler it
// returns after the handler ran; callers return at once after calling it.
void EndApplication();

// Replaces what ends the process (tests record it instead); returns the previous handler. An empty
// handler restores the real end.
using EndHandler = std::function<void()>;
EndHandler SetEndApplicationHandler(EndHandler handler);

// True while EndApplication runs: windows closing now are closed by the program.
bool IsEnding();

QString GetDBPassword();

// Text `id` of the string table, or `text` when the table does not carry it.
QString ResText(int id, const QString& text);

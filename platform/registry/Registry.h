#pragma once

#include <QList>
#include <QPair>
#include <QString>

// The per-user settings store (VB GetSetting/SaveSetting/DeleteSetting) over QSettings in its native format:
// every application is one settings file of the organisation "VB and VBA Program Settings", sections are
// groups, values are texts.
namespace registry {

QString GetSetting(const QString& app, const QString& section, const QString& key, const QString& def = {});
// Returns false when the store cannot be written; it is then as it was.
bool SaveSetting(const QString& app, const QString& section, const QString& key, const QString& value);
// Several values of one section saved together: all of them or, when the store cannot be written, none.
bool SaveSettings(const QString& app, const QString& section, const QList<QPair<QString, QString>>& values);
// Why the last save of this thread failed, for the user: the system's reason in the program's words.
QString LastError();
// An empty key deletes the whole section.
void DeleteSetting(const QString& app, const QString& section, const QString& key = {});

// The file that holds app's settings.
QString StoreFile(const QString& app);
// Removes what saves of app's settings killed on their way left beside its file (each save's folder with
// its copy), as the next save does: only the program's, and only once their writer is gone.
void RemoveKilledSaves(const QString& app);

}  // namespace registry

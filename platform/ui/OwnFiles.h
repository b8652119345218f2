#pragma once

#include <QList>
#include <QString>

namespace ui {

// True when both names lead to one file: the same file on the disk (through a symbolic link or under a
// second name of it), or, where either has no file yet, the same place once every link on the way is
// followed (a link that leads to nothing yet leads to where its file would be made).
bool IsSameFile(const QString& a, const QString& b);

// A file of the program's own, and what it is in the user's words ("本系统的数据库文件").
struct OwnFile {
    QString path;
    QString what;
};

// The program's own files, as the program knows them once it has found them (the database with its
// journal and lock, the settings file with its lock). No file the user chooses to write may land on one.
void SetOwnFiles(const QList<OwnFile>& files);

// The one check every writer of a file the user chose passes before it writes anything: empty when
// `chosen` may be written, else the refusal naming it, when it is one of the program's own files (those
// set above, and `also`) by name, through a link, or as the same file; or when it names one as a file
// system that ignores case would: the same name in another case in the same folder (by any path or mount
// that leads to it), or with its folder's name in another case too.
QString RefuseOwnFile(const QString& chosen, const QList<OwnFile>& also = {});

}  // namespace ui

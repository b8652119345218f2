#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <chrono>
#include <vector>

// Windows profile-file semantics (GetPrivateProfileString and friends) over plain text files:
// sections and keys match without case, the first match wins, values are taken raw (no escaping, commas
// and quotes kept, surrounding blanks trimmed), a missing file, section or key gives the default.
//
// Encoding: a file that is valid UTF-8 as a whole is UTF-8, any other file is GB18030 (GBK), the code page
// of files made on the old system. Short GBK texts are often valid UTF-8 of other scripts (路 reads as "·",
// 学习 as "ѧϰ"), so a valid UTF-8 file whose every text reads as common GBK and none as Chinese in UTF-8 is
// GBK too. A GBK file extended with UTF-8 lines in an editor is read line by line: a line is UTF-8 only
// where it reads as Chinese in UTF-8 and either cannot be common GBK or the file has such a line elsewhere.
//
// Writing keeps every line the write does not change byte for byte and encodes the changed ones as the file
// is encoded (a new file in UTF-8); the result is read back in memory first and must give the texts meant.
// Each write is one read-change-replace under a lock beside the file (<file>.lock), so two workstations
// saving at once keep each other's keys; the new file is written and synced whole before it replaces the
// old one, which stays exactly as it was when any step fails.
namespace ini {

QString ReadString(const QString& file, const QString& section, const QString& key, const QString& def = {});
// GetPrivateProfileInt: the leading decimal number of the value (a leading "-" allowed); 0 when the value
// does not start with a digit; the default when the key is missing.
int ReadInt(const QString& file, const QString& section, const QString& key, int def);

// Each returns false when the file could not be changed (LastError says why, for the user); the file is
// then as it was.
bool WriteString(const QString& file, const QString& section, const QString& key, const QString& value);
bool DeleteKey(const QString& file, const QString& section, const QString& key);
bool DeleteSection(const QString& file, const QString& section);

QStringList Sections(const QString& file);
QStringList Keys(const QString& file, const QString& section);
bool HasSection(const QString& file, const QString& section);

// Adds a section with its keys at the end of the file when the file has no section of that name; the
// bytes already in the file stay exactly as they were (the new lines follow the file's own line breaks and
// encoding). True when the section is there afterwards.
bool AddSection(const QString& file, const QString& section, const QList<QPair<QString, QString>>& keys);

// Several changes of one file made as one write: all of them or none.
class Changes {
public:
    void Write(const QString& section, const QString& key, const QString& value);
    void DeleteKey(const QString& section, const QString& key);
    void DeleteSection(const QString& section);
    void AddSection(const QString& section, const QList<QPair<QString, QString>>& keys);
    bool IsEmpty() const { return ops_.empty(); }

    struct Op {
        enum Kind { Write, DeleteKey, DeleteSection, AddSection } kind;
        QString section, key, value;
        QList<QPair<QString, QString>> keys;
    };
    const std::vector<Op>& Ops() const { return ops_; }

private:
    std::vector<Op> ops_;
};
bool Save(const QString& file, const Changes& changes);

// A file read once, for many keys: each ReadString of the functions above reads the whole file again, which
// a file holding a very long line makes slow. Gives what those functions give for the file as it was read;
// AddSection adds a section to the snapshot only (as AddSection would to the file: not when it is there).
class Snapshot {
public:
    Snapshot() = default;
    explicit Snapshot(const QString& file);

    QString ReadString(const QString& section, const QString& key, const QString& def = {}) const;
    QStringList Keys(const QString& section) const;
    bool HasSection(const QString& section) const;
    void AddSection(const QString& section, const QList<QPair<QString, QString>>& keys);

private:
    struct Part {
        QString name;
        QList<QPair<QString, QString>> keys;  // as written, the value trimmed
    };
    const Part* Find(const QString& section) const;
    std::vector<Part> parts_;
};

// Why the last failed write of this thread failed, as the user is told it, naming the file, e.g.
// "设置文件…无法写入（磁盘空间不足），设置未保存。"; empty after a write that succeeded.
QString LastError();

// Removes what saves of file killed before they replaced it left beside it (each save's new copy, and its
// lock file holding the program's record of it), as the next save does: only the program's, and only once
// their writer is gone.
void RemoveKilledSaves(const QString& file);

// How long a write waits for another writer of the same file before it gives up (5 s unless set); returns
// the wait before.
std::chrono::milliseconds SetLockWait(std::chrono::milliseconds wait);

}  // namespace ini

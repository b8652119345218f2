#pragma once

#include <QString>
#include <memory>

namespace ado {
class Connection;
}

namespace testsupport {

// Another workstation's write at the worst moment for the program. When the program's connection has
// finished the `at`-th statement whose text holds `marker` (a check that decides the program's write),
// workstation B runs `write` at once on its own connection, without waiting for a lock, as a statement
// arriving right then would. A test tries every `at` a save reaches, so B comes between each check and the
// write. The hook goes with the object.
class WriteBetween {
public:
    WriteBetween(ado::Connection& program, const QString& path, const QString& key, QString marker,
                 QString write, int at);
    ~WriteBetween();
    WriteBetween(const WriteBetween&) = delete;
    WriteBetween& operator=(const WriteBetween&) = delete;

    int Checks() const { return checks_; }  // statements of the program that held the marker
    bool Tried() const { return checks_ >= at_; }
    bool Stored() const { return stored_; }       // B's write changed rows
    bool Refused() const { return refused_; }     // B's write was refused since the database was locked
    QString Failure() const { return failure_; }  // any other failure of B's write

private:
    static int Trace(unsigned type, void* self, void* statement, void* extra);
    void Try();

    ado::Connection& program_;
    std::unique_ptr<ado::Connection> b_;
    QString marker_, write_;
    int at_ = 1, checks_ = 0;
    bool stored_ = false, refused_ = false;
    QString failure_;
};

}  // namespace testsupport

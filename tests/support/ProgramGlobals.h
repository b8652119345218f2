#pragma once

// The program's globals as its start-up leaves them, pointing at a test's program folder and database, and
// back to none after the test. Only for tests linked with the program's forms.
#include <QString>
#include <memory>

#include "ado/Connection.h"
#include "shell/modPublic.h"
#include "support/TestFolder.h"

namespace testsupport {

// `shared`: the test's own connection serves as the program's (what the test writes, the windows read at
// once); without it the program opens a connection of its own to the folder's database.
inline void StartProgramIn(const TempProgramFolder& folder, ado::Connection* shared = nullptr) {
    ResetGlobals();
    SetAppPath(folder.Root());
    if (shared) {
        gConn = std::shared_ptr<ado::Connection>(shared, [](ado::Connection*) {});
    } else {
        gConn = std::make_shared<ado::Connection>();
        gConn->Open(folder.DbPath(), TestDbKey());
    }
    gDoubleCrLf = QStringLiteral("\r\n\r\n");
}

inline void EndProgram() {
    ResetGlobals();
    SetAppPath(QString());
}

}  // namespace testsupport

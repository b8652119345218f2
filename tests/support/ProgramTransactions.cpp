// Compiled into every test binary of the program: the harness watches the program's connection.
#include "ado/Connection.h"
#include "shell/modPublic.h"
#include "support/TransactionWatch.h"

namespace {

const bool watched = [] {
    testsupport::WatchTransactions([] { return gConn && gConn->IsOpen() && gConn->InTransaction(); });
    return true;
}();

}  // namespace

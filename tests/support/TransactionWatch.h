#pragma once

#include <QString>
#include <functional>

namespace testsupport {

// No question may wait for the user while a transaction is open: another workstation's write would wait
// on the lock and fail. The harness fails the running test when a message box or a modal window opens
// while any watched connection is inside a transaction. Test binaries of the program watch the program's
// connection; a test may add its own.
using TransactionProbe = std::function<bool()>;  // true while a transaction is open
void WatchTransactions(TransactionProbe probe);

// Installs the checks (the message-box seam and an application-wide watch on modal windows); main() calls it.
void InstallTransactionWatch();

// While alive, boxes are not checked: for a test that forces open what a user cannot reach (a dialog
// behind the application-modal wait window of a run), to test something else about it.
class TransactionWatchPause {
public:
    TransactionWatchPause();
    ~TransactionWatchPause();
    TransactionWatchPause(const TransactionWatchPause&) = delete;
    TransactionWatchPause& operator=(const TransactionWatchPause&) = delete;
};

// Failures seen since the last call (also reported to gtest as they happen); for the watch's own test.
QStringList TakeTransactionWatchFailures();

}  // namespace testsupport

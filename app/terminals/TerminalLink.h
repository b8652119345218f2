#pragma once

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

// Terminal exchanges run on a thread of their own while the window that started them keeps painting and
// can be cancelled. An exchange with a silent line blocks for its whole time-out (a second or more), and a
// port search for many such time-outs; none of that may hold the user-interface thread.
//
// The terminal library keeps one link for the process, so only one work item talks to it at a time. A
// cancelled work item is left to finish its current exchange on its own (it then closes the port); every
// later use of the library first waits for that (TerminalLink::WaitIdle, also done by Quelvix::Load).
namespace TerminalLink {

// What the waiting window and the work share.
struct Job {
    std::atomic<bool> cancelled{false};
    std::atomic<int32_t> progress{0};
    // The port and speed indexes a search is trying now; -1 while none.
    std::atomic<int> port{-1};
    std::atomic<int> speed{-1};

    bool Cancelled() const { return cancelled.load(); }
};

// Runs work on the link thread and waits for it with the event loop running. tick (may be empty) is
// called on this thread about every 20 ms while waiting, and may call Cancel(). True when the work ran to
// its end; false as soon as the job is cancelled (the work still finishes on its own, and the port is
// closed after it). An exception of the work is thrown again here.
bool Run(const std::shared_ptr<Job>& job, std::function<void()> work, const std::function<void()>& tick = {});

// Asks the running work to stop at its next check; Run returns at once.
void Cancel(Job& job);

// True while a work item (also a cancelled one that is finishing) uses the library.
bool Busy();
// Waits, with the event loop running, until no work item uses the library.
void WaitIdle();

// A terminal operation of a window (a collection run, a connection test) holds the link from its start to
// its end, so no other window's command talks to the terminals in between. Take() is false when another
// operation holds it (nothing is held then); the holder calls Release() once.
bool Take();
void Release();
bool Held();
// The message shown when a command finds the link held by another operation.
QString BusyMessage();

}  // namespace TerminalLink

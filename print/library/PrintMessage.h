#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace olvaster {

// The library's few message boxes go through here, so a test (or the program's own message layer)
// can take them over. Buttons and icons are the VB constants; the answer is the VB answer.
enum : int {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbYesNo = 4,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
};
enum : int { vbOK = 1, vbCancel = 2, vbYes = 6, vbNo = 7 };

using MessageHandler = std::function<int(const QString& prompt, int buttons, const QString& title)>;

// Installs a handler for every message (an empty one restores the message box).
void SetMessageHandler(MessageHandler handler);
int Message(const QString& prompt, int buttons, const QString& title, QWidget* parent = nullptr);

// What the program shows while a printout of many pages goes out: begin with the page count, page before
// each page is drawn, end once the printout is over (finished or failed). Without a handler nothing is
// shown.
struct ProgressHandler {
    std::function<void(int pages)> begin;
    std::function<void(int page, int pages)> page;
    std::function<void()> end;
};
void SetProgressHandler(ProgressHandler handler);

// One printout's progress for as long as it lives; shown only for a printout of more than a few pages.
class PrintProgress {
public:
    explicit PrintProgress(int pages);
    ~PrintProgress();
    PrintProgress(const PrintProgress&) = delete;
    PrintProgress& operator=(const PrintProgress&) = delete;
    void Page(int page);

private:
    int pages_;
    bool shown_ = false;
};

}  // namespace olvaster

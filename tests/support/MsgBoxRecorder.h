#pragma once

#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

#include "ui/MsgBox.h"

namespace testsupport {

// While alive, every ui::MsgBox is recorded instead of shown and answered: with the queued answers in
// order, then with each box's default button. Restores the handler before it on destruction.
class MsgBoxRecorder {
public:
    MsgBoxRecorder();
    ~MsgBoxRecorder();
    MsgBoxRecorder(const MsgBoxRecorder&) = delete;
    MsgBoxRecorder& operator=(const MsgBoxRecorder&) = delete;

    // Queues the answer of the next unanswered box (ui::vbYes, ui::vbNo, ui::vbCancel, ...).
    void Answer(int answer) { answers_.push_back(answer); }

    const std::vector<ui::MsgBoxCall>& Calls() const { return calls_; }
    int Count() const { return static_cast<int>(calls_.size()); }
    // The prompts of the boxes shown, in order.
    QStringList Prompts() const;
    // The last box; throws when none was shown.
    const ui::MsgBoxCall& Last() const;
    void Clear() {
        calls_.clear();
        answers_.clear();
    }

private:
    std::vector<ui::MsgBoxCall> calls_;
    std::deque<int> answers_;
    ui::MsgBoxHandler previous_;
};

// While alive, the moment the program asks `prompt`, `then` runs before the question is answered by the
// handler installed before (a recorder): e.g. another workstation lets go of the database once the read
// that waited for it in vain is asked about, so the read tried again finds it free whatever the time.
class OnAsked {
public:
    OnAsked(QString prompt, std::function<void()> then);
    ~OnAsked();
    OnAsked(const OnAsked&) = delete;
    OnAsked& operator=(const OnAsked&) = delete;

private:
    ui::MsgBoxHandler previous_;
};

// Counts ui::Beep calls while alive.
class BeepCounter {
public:
    BeepCounter();
    ~BeepCounter();
    int Count() const { return count_; }

private:
    int count_ = 0;
    ui::BeepHandler previous_;
};

}  // namespace testsupport

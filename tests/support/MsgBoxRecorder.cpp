/*
 * Each class swaps its own callback into the ui layer's message-box or beep handler when made and
 * puts back the one it replaced when destroyed, so these objects must be destroyed in the reverse
 * order of their making.
 */
#include "support/MsgBoxRecorder.h"

#include <stdexcept>

namespace testsupport {

MsgBoxRecorder::MsgBoxRecorder() {
    previous_ = ui::SetMsgBoxHandler([this](const ui::MsgBoxCall& call) {
        calls_.push_back(call);
        // With no queued answer left, the box's default button answers.
        if (answers_.empty()) return ui::DefaultAnswer(call.buttons);
        const int a = answers_.front();
        answers_.pop_front();
        return a;
    });
}

MsgBoxRecorder::~MsgBoxRecorder() {
    ui::SetMsgBoxHandler(std::move(previous_));
}

const ui::MsgBoxCall& MsgBoxRecorder::Last() const {
    if (calls_.empty()) throw std::runtime_error("no message box was shown");
    return calls_.back();
}

QStringList MsgBoxRecorder::Prompts() const {
    QStringList out;
    for (const ui::MsgBoxCall& call : calls_) out << call.prompt;
    return out;
}

OnAsked::OnAsked(QString prompt, std::function<void()> then) {
    previous_ = ui::SetMsgBoxHandler(
        [this, prompt = std::move(prompt), then = std::move(then)](const ui::MsgBoxCall& call) {
            if (call.prompt == prompt && then) then();
            // The handler before answers, so a recorder made earlier still records and answers the
            // box; without one, the default button answers.
            return previous_ ? previous_(call) : ui::DefaultAnswer(call.buttons);
        });
}

OnAsked::~OnAsked() {
    ui::SetMsgBoxHandler(std::move(previous_));
}

BeepCounter::BeepCounter() {
    previous_ = ui::SetBeepHandler([this] { ++count_; });
}

BeepCounter::~BeepCounter() {
    ui::SetBeepHandler(std::move(previous_));
}

}  // namespace testsupport

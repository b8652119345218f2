#include "ui/MsgBox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

#include "ui/Controls.h"

namespace ui {

namespace {

MsgBoxHandler& Handler() {
    static MsgBoxHandler h;
    return h;
}

BeepHandler& Beeper() {
    static BeepHandler h;
    return h;
}

OpeningCheck& Opening() {
    static OpeningCheck c;
    return c;
}

QString& TitleStore() {
    static QString t = QStringLiteral("考勤");
    return t;
}

struct ButtonDef {
    QMessageBox::StandardButton button;
    int answer;
};

std::vector<ButtonDef> ButtonsFor(int kind) {
    using B = QMessageBox;
    switch (kind) {
        case vbOKCancel:
            return {{B::Ok, vbOK}, {B::Cancel, vbCancel}};
        case vbAbortRetryIgnore:
            return {{B::Abort, vbAbort}, {B::Retry, vbRetry}, {B::Ignore, vbIgnore}};
        case vbYesNoCancel:
            return {{B::Yes, vbYes}, {B::No, vbNo}, {B::Cancel, vbCancel}};
        case vbYesNo:
            return {{B::Yes, vbYes}, {B::No, vbNo}};
        case vbRetryCancel:
            return {{B::Retry, vbRetry}, {B::Cancel, vbCancel}};
        default:
            return {{B::Ok, vbOK}};
    }
}

int DefaultIndex(int buttons, int count) {
    const int wanted = (buttons & 0xF00) / 256;  // vbDefaultButton2 -> 1, vbDefaultButton3 -> 2
    return wanted < count ? wanted : 0;
}

// The answer of a box closed without a button: Cancel where there is one, otherwise the last button.
int AnswerWhenClosed(int buttons) {
    const auto defs = ButtonsFor(buttons & 0x7);
    for (const auto& d : defs)
        if (d.answer == vbCancel) return vbCancel;
    return defs.back().answer;
}

std::vector<MsgBoxCall>& Held() {
    static std::vector<MsgBoxCall> calls;
    return calls;
}

bool& ShowingPosted() {
    static bool posted = false;
    return posted;
}

void ShowHeld() {
    ShowingPosted() = false;
    // Still waiting: the wait's end posts this again.
    if (InsideRepaint() || WaitWindow()) return;
    std::vector<MsgBoxCall> calls;
    calls.swap(Held());
    for (const MsgBoxCall& c : calls) MsgBox(c.prompt, c.buttons, c.title);
}

}  // namespace

QString DefaultTitle() {
    return TitleStore();
}
void SetDefaultTitle(const QString& title) {
    TitleStore() = title;
}

int DefaultAnswer(int buttons) {
    const auto defs = ButtonsFor(buttons & 0x7);
    return defs[DefaultIndex(buttons, static_cast<int>(defs.size()))].answer;
}

MsgBoxHandler SetMsgBoxHandler(MsgBoxHandler handler) {
    MsgBoxHandler old = std::move(Handler());
    Handler() = std::move(handler);
    return old;
}

int MsgBox(const QString& prompt, int buttons, const QString& title) {
    const MsgBoxCall call{prompt, buttons, title.isEmpty() ? DefaultTitle() : title};
    if (InsideRepaint()) {
        Held().push_back(call);
        return AnswerWhenClosed(buttons);
    }
    CheckOpening(prompt);
    if (Handler()) return Handler()(call);

    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(call.title);
    // Messages join their parts with CR LF pairs; Qt wants plain line feeds.
    QString text = prompt;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setText(text);
    switch (buttons & 0x70) {
        case vbCritical:
            box.setIcon(QMessageBox::Critical);
            break;
        case vbQuestion:
            box.setIcon(QMessageBox::Question);
            break;
        case vbExclamation:
            box.setIcon(QMessageBox::Warning);
            break;
        case vbInformation:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            break;
    }
    const auto defs = ButtonsFor(buttons & 0x7);
    for (const auto& d : defs) box.addButton(d.button);
    box.setDefaultButton(defs[DefaultIndex(buttons, static_cast<int>(defs.size()))].button);
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (const auto& d : defs)
        if (clicked && clicked == box.button(d.button)) return d.answer;
    return AnswerWhenClosed(buttons);
}

void TellHeldMessages() {
    if (Held().empty() || ShowingPosted() || !qApp) return;
    ShowingPosted() = true;
    QMetaObject::invokeMethod(qApp, &ShowHeld, Qt::QueuedConnection);
}

OpeningCheck SetOpeningCheck(OpeningCheck check) {
    OpeningCheck old = std::move(Opening());
    Opening() = std::move(check);
    return old;
}

void CheckOpening(const QString& what) {
    if (Opening()) Opening()(what);
}

BeepHandler SetBeepHandler(BeepHandler handler) {
    BeepHandler old = std::move(Beeper());
    Beeper() = std::move(handler);
    return old;
}

void Beep() {
    if (Beeper())
        Beeper()();
    else
        QApplication::beep();
}

}  // namespace ui

#include "ui/MsgBox.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <algorithm>
#include <vector>

#include "ui/Controls.h"
#include "ui/Guard.h"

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

// Room a message box needs besides its text: the title bar and frame, margins, the row of buttons; and
// the width its icon and margins take beside the text. Generous: a box that would just have fitted scrolls.
constexpr int kBoxRoom = 200;
constexpr int kIconRoom = 100;

QRect AvailableScreen(QWidget* parent) {
    QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
}

// Whether the text, wrapped as a message box wraps it (at half the screen's width, 500 pixels at most),
// leaves the box inside the screen.
bool FitsScreen(const QString& text, const QFont& font, const QRect& screen) {
    const int wrapAt = std::min(screen.width() / 2, 500) - kIconRoom;
    const QRect needed = QFontMetrics(font).boundingRect(QRect(0, 0, wrapAt, 0), Qt::TextWordWrap, text);
    return needed.height() + kBoxRoom <= screen.height();
}

// A text too long for the screen: the same box, its text in a read-only area that scrolls, the whole box
// sized to the screen so that its buttons stay on it.
int ShowScrolling(const MsgBoxCall& call, const QString& text, int buttons, const QPixmap& icon) {
    QWidget* parent = QApplication::activeWindow();
    QDialog box(parent);
    box.setObjectName(QStringLiteral("MsgBoxScrolling"));
    box.setWindowTitle(call.title);
    auto* grid = new QGridLayout(&box);
    if (!icon.isNull()) {
        auto* picture = new QLabel(&box);
        picture->setPixmap(icon);
        grid->addWidget(picture, 0, 0, Qt::AlignTop);
    }
    auto* area = new QPlainTextEdit(&box);
    area->setObjectName(QStringLiteral("txtMessage"));
    area->setReadOnly(true);
    area->setPlainText(text);
    grid->addWidget(area, 0, 1);
    auto* row = new QDialogButtonBox(&box);
    const auto defs = ButtonsFor(buttons & 0x7);
    const int first = DefaultIndex(buttons, static_cast<int>(defs.size()));
    QPushButton* chosen = nullptr;
    for (size_t i = 0; i < defs.size(); ++i) {
        QPushButton* b = row->addButton(static_cast<QDialogButtonBox::StandardButton>(defs[i].button));
        const int answer = defs[i].answer;
        ui::Connect(b, &QPushButton::clicked, &box, [&box, answer] { box.done(answer); });
        if (static_cast<int>(i) == first) chosen = b;
    }
    grid->addWidget(row, 1, 0, 1, 2);
    if (chosen) {
        chosen->setDefault(true);
        chosen->setFocus();
    }
    // The frame and title bar lie outside the geometry set here: leave them room on the screen.
    const QRect screen = AvailableScreen(parent);
    const QSize frame(16, 48);
    const QFontMetrics metrics(area->font());
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    const int width = std::min(std::max(widest + 120, 400), screen.width() * 3 / 4) - frame.width();
    const int height = screen.height() - frame.height();
    box.setMaximumSize(screen.size() - frame);
    box.resize(width, height);
    box.move(screen.left() + (screen.width() - width - frame.width()) / 2, screen.top());
    const int answer = box.exec();
    // Closed without a button (Esc, the window's close box).
    return answer != QDialog::Rejected ? answer : AnswerWhenClosed(buttons);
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
    // A list longer than the screen would push the box's buttons off it.
    if (!FitsScreen(text, box.font(), AvailableScreen(box.parentWidget())))
        return ShowScrolling(call, text, buttons, box.iconPixmap());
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
    QMetaObject::invokeMethod(qApp, Guard(&ShowHeld), Qt::QueuedConnection);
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

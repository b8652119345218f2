/*
 * Routes the library's message boxes and printout progress through replaceable handlers held in
 * function-local statics. Message asks an installed handler first and otherwise builds a
 * QMessageBox, turning VB icon and button bits into Qt settings and the clicked button back into a
 * VB answer. PrintProgress calls the progress handler only for printouts of more than kFewPages
 * pages.
 */
#include "library/PrintMessage.h"

#include <QApplication>
#include <QMessageBox>

namespace olvaster {

namespace {

// As a function-local static, the handler is built on first use, so setting it works no matter
// when other statics start up.
MessageHandler& Handler() {
    static MessageHandler handler;
    return handler;
}

ProgressHandler& Progress() {
    static ProgressHandler handler;
    return handler;
}

// Up to this many pages a printout is over before a wait window would be worth showing.
constexpr int kFewPages = 3;

}  // namespace

void SetProgressHandler(ProgressHandler handler) {
    Progress() = std::move(handler);
}

PrintProgress::PrintProgress(int pages) : pages_(pages) {
    // For a job of 3 pages nothing is shown, while 4 pages with a begin handler call begin(4).
    // Without begin, shown_ stays false, so page and end are skipped even when those are set.
    if (pages_ <= kFewPages || !Progress().begin) return;
    Progress().begin(pages_);
    shown_ = true;
}

PrintProgress::~PrintProgress() {
    if (!shown_ || !Progress().end) return;
    // Exceptions from end are swallowed, since a destructor that throws while an error is
    // unwinding would end the program.
    try {
        Progress().end();
    } catch (...) {
    }
}

void PrintProgress::Page(int page) {
    if (shown_ && Progress().page) Progress().page(page, pages_);
}

void SetMessageHandler(MessageHandler handler) {
    Handler() = std::move(handler);
}

int Message(const QString& prompt, int buttons, const QString& title, QWidget* parent) {
    if (Handler()) return Handler()(prompt, buttons, title);
    QMessageBox box(parent ? parent : QApplication::activeWindow());
    box.setWindowTitle(title);
    box.setText(prompt);
    // The 0x70 mask keeps the icon bits and 0x0f the button bits. For example, 49 (vbExclamation +
    // vbOKCancel) gives a warning icon with OK and Cancel.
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
    switch (buttons & 0x0f) {
        case vbOKCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
        case vbYesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        default:
            box.setStandardButtons(QMessageBox::Ok);
            break;
    }
    // Ok, and any result other than Yes, No or Cancel, comes back as vbOK.
    switch (box.exec()) {
        case QMessageBox::Yes:
            return vbYes;
        case QMessageBox::No:
            return vbNo;
        case QMessageBox::Cancel:
            return vbCancel;
        default:
            return vbOK;
    }
}

}  // namespace olvaster

#pragma once

// The table of every line box of every window: what a paste into it gives, and what a save, a command or a
// settings write then takes from it. Each window family lists its windows in a file of its own here; the
// table's own tests check that every window whose form holds a line box is listed, and every box in it.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ado/Connection.h"
#include "support/SettingsStore.h"
#include "support/TerminalFolder.h"

class QLineEdit;
class QWidget;

namespace boxes {

class BoxTableTest;

// What a box's save takes from the text the box holds after the paste: the text the box's observer then
// reads, or nullopt when the window must refuse it (with a message naming the box, nothing stored).
using Expect = std::function<std::optional<QString>(const QString& inBox)>;
// What is stored, sent or written for the box now, read by something other than the window: the test's
// own connection, the settings file on disk, the simulated terminal.
using Observe = std::function<QString(BoxTableTest&)>;

enum class Kind {
    Stores,     // its text is stored, sent to a terminal or written to the settings
    Criterion,  // read by a search, a list or a run, not stored itself; the paste rule still holds
    ReadOnly,   // shows a value; the user cannot change it here
    Password,   // kept as typed: a blank is part of a password
};

struct Box {
    QString name;  // objectName
    Kind kind = Kind::Stores;
    QString good = QStringLiteral("8");  // the plain value the pastes are made from
    Expect expect;                       // Kind::Stores
    Observe stored;                      // Kind::Stores
    QString caption;  // the words a refusal names the box by; empty: what ui::BoxCaption finds
    // For a window whose own refusals are worded without naming its one box: whether prompt is one.
    std::function<bool(const QString& prompt)> told = {};
    // For a box the window shows only when asked (an editor laid over a grid's cell): brings it up.
    std::function<void(QWidget* window)> before = {};
    // What takes the pasted text into the window before it acts (Enter in a cell's editor).
    std::function<void(QLineEdit* box)> after = {};
    QString why;  // for the kinds that store nothing: what the box is for
    // Pasted from the box's own menu (a right click, 全选, then 粘贴): a key in the box does something else
    // (opens a picker), so Ctrl+A never reaches it.
    bool byMenu = false;
};

// A box whose text is never stored: shown only (Kind::ReadOnly) or what the window looks up or shows by
// (Kind::Criterion), with what it is for.
inline Box Unstored(Kind kind, const QString& name, const QString& why,
                    const QString& good = QStringLiteral("8")) {
    Box b;
    b.name = name;
    b.kind = kind;
    b.why = why;
    b.good = good;
    return b;
}

// How a window is told to act: a key pressed in the box, or a click on a button.
struct Way {
    QString name;
    Qt::Key key = Qt::Key_unknown;
    QString button;  // objectName of the button when not a key, or of an action a toolbar button shows
};

struct Window {
    QString form;  // the form's name, as its .ui file names it (or the class of a window built in code)
    // The window shown and active, every box holding a value its save takes.
    std::function<QWidget*(BoxTableTest&)> open;
    std::vector<Way> ways;
    std::vector<Box> boxes;
    // Before each case: what the last one stored is undone, so every case starts alike.
    std::function<void(BoxTableTest&)> reset = {};
    // Closes what open made (the window itself is deleted by the table).
    std::function<void(BoxTableTest&)> close = {};
};

// Every window of the table, from each family's file.
std::vector<Window>& Windows();
struct Family {
    explicit Family(std::vector<Window> (*windows)());
};

// The pastes every box is fed: good as it is and with a blank, a tab or a line end at an end, blanks alone,
// and texts no number box may take.
std::vector<QString> Pastes(const QString& good);

// Expectations most boxes share.
Expect AsTyped();  // the text exactly as the box holds it
// A whole number low..high, written as format writes it; an empty box gives ifEmpty (nullopt: refused).
Expect WholeNumber(int low, int high, std::function<QString(int)> format = {},
                   std::optional<QString> ifEmpty = std::nullopt);
// The text as the box holds it, refused when empty.
Expect Required();

class BoxTableTest : public testsupport::TerminalFolderTest {
protected:
    void SetUp() override;
    void TearDown() override;

public:
    // The test's own connection to the program's database: what another workstation reads.
    ado::Connection& Peer();
    QStringList PeerRows(const QString& sql);
    // The first cell of sql's first row on the peer, "<none>" when there is no row.
    QString PeerValue(const QString& sql);
    // A value of the settings file as it is on disk.
    QString IniValue(const QString& section, const QString& key);
    // A value of the per-user settings store (registry::SaveSetting's application app) as its file is on
    // disk, "<none>" when there is none.
    QString StoreValue(const QString& app, const QString& section, const QString& key);
    void Exec(const QString& sql);

    // The one simulated terminal the sending windows talk to (address 3 on COM1 at the first speed), put
    // on the line at its first use, and its state now.
    void PutTheTerminal();
    termsim::TerminalState TheTerminal();

    // Pastes text over what box holds, as a user does: a click into it, Ctrl+A, Ctrl+V.
    static void Paste(QLineEdit* box, const QString& text);
    // Pastes text over what box holds from the box's own menu: a right click into it, 全选, a right click
    // again, 粘贴.
    static void PasteByMenu(QLineEdit* box, const QString& text);
    // Shows w and waits until it is the active window.
    static QWidget* Shown(QWidget* w);

    testsupport::TempProgramFolder& Folder() { return folder; }
    testsupport::MsgBoxRecorder& Messages() { return boxes; }

private:
    // The per-user settings of this test alone, never the real user's.
    testsupport::TempSettingsStore store_;
    std::unique_ptr<ado::Connection> peer_;
    bool terminalPut_ = false;
};

}  // namespace boxes

/*
 * Runs the line-box table. Each window family's static Family object moves its windows into one
 * shared list, and a parameterized suite runs three tests for every listed window. A case opens
 * the window afresh through its reset and open hooks and pastes one of the standard texts the way
 * a user would. It then compares the box, or what acting leaves in the database, the settings or
 * the simulated terminal, with the box's expectation. A separate test reads every .ui file of the
 * sources to check that each form with a line box is listed.
 */
#include "BoxTable.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include "ado/Recordset.h"
#include "ini/Ini.h"
#include "support/MenuPaste.h"
#include "support/Widgets.h"
#include "ui/BoxRule.h"
#include "ui/NumberBox.h"
#include "vbrt/Vb.h"

using testsupport::requireChild;

namespace boxes {

// A function-local static is built at first use, so the Family objects of other files can fill it
// during static initialization, whatever order those files are initialized in.
std::vector<Window>& Windows() {
    static std::vector<Window> windows;
    return windows;
}

// Calls the family's builder once and moves each of its windows onto the end of the shared list; a
// window's index there is its test parameter.
Family::Family(std::vector<Window> (*windows)()) {
    for (Window& w : windows()) Windows().push_back(std::move(w));
}

// Thirteen texts: good as it is; good with a full-width space before or after, a no-break space
// before, or a tab or CR LF after; a full-width space alone; then a negative number, an
// eleven-digit number, a trailing point, an exponent, a full-width digit eight and a leading plus.
std::vector<QString> Pastes(const QString& good) {
    return {good,
            QStringLiteral("\u3000") + good,
            good + QStringLiteral("\u3000"),
            QStringLiteral("\u00a0") + good,
            good + QStringLiteral("\t"),
            good + QStringLiteral("\r\n"),
            QStringLiteral("\u3000"),
            QStringLiteral("-5"),
            QStringLiteral("99999999999"),
            QStringLiteral("3."),
            QStringLiteral("1e1"),
            QStringLiteral("\uff18"),
            QStringLiteral("+5")};
}

Expect AsTyped() {
    return [](const QString& inBox) { return std::optional(inBox); };
}

Expect Required() {
    return [](const QString& inBox) { return inBox.isEmpty() ? std::nullopt : std::optional(inBox); };
}

// An empty box gives ifEmpty as it is, so the default nullopt means refused; otherwise
// ui::WholeNumber decides, and a number it accepts is written by format, QString::number unless
// one is given. With 0, 31 and ifEmpty "0", an empty box expects "0" to be stored.
Expect WholeNumber(int low, int high, std::function<QString(int)> format, std::optional<QString> ifEmpty) {
    if (!format) format = [](int n) { return QString::number(n); };
    return [=](const QString& inBox) -> std::optional<QString> {
        if (inBox.isEmpty()) return ifEmpty;
        const std::optional<int> n = ui::WholeNumber(inBox, low, high);
        if (!n) return std::nullopt;
        return format(*n);
    };
}

void BoxTableTest::SetUp() {
    TerminalFolderTest::SetUp();
    if (HasFatalFailure()) return;
    // Two departments, three employees in them and one shift: the rows the windows look up.
    Exec("insert into T_Dept(F_ID,F_Name) values(1,'生产部')");
    Exec("insert into T_Dept(F_ID,F_Name) values(2,'财务部')");
    for (const char* e : {"('001','张三','生产部',1,'C001')", "('002','李四','生产部',1,'C002')",
                          "('003','王五','财务部',1,'C003')"})
        Exec(QStringLiteral("insert into T_Emp(F_EmpID,F_Name,F_Dept,F_IsKQ,F_CardID) values%1")
                 .arg(QString::fromUtf8(e)));
    Exec("insert into T_Shift(F_Name) values('白班')");
}

void BoxTableTest::TearDown() {
    // Closes every visible top-level window so none outlives the case, then delivers pending
    // deferred deletions so those widgets are gone before the peer connection is dropped and the
    // base TearDown runs.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible()) w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    peer_.reset();
    TerminalFolderTest::TearDown();
}

ado::Connection& BoxTableTest::Peer() {
    // Opened on first use with the test database key and kept until TearDown; a test that never
    // reads back opens no second connection.
    if (!peer_) {
        peer_ = std::make_unique<ado::Connection>();
        peer_->Open(folder.DbPath(), testsupport::TestDbKey());
    }
    return *peer_;
}

QStringList BoxTableTest::PeerRows(const QString& sql) {
    return testsupport::QueryRows(Peer(), sql);
}

QString BoxTableTest::PeerValue(const QString& sql) {
    ado::Recordset rs;
    rs.Open(sql, Peer());
    if (rs.Eof()) return QStringLiteral("<none>");
    const QVariant v = rs.Field(0);
    return v.isNull() ? QStringLiteral("<null>") : v.toString();
}

QString BoxTableTest::IniValue(const QString& section, const QString& key) {
    return ini::ReadString(folder.IniPath(), section, key, QStringLiteral("<none>"));
}

QString BoxTableTest::StoreValue(const QString& app, const QString& section, const QString& key) {
    // The path of the native user-scope settings file that QSettings uses for the organization "VB
    // and VBA Program Settings" and application app.
    const QString file = QSettings(QSettings::NativeFormat, QSettings::UserScope,
                                   QStringLiteral("VB and VBA Program Settings"), app)
                             .fileName();
    if (!QFileInfo::exists(file)) return QStringLiteral("<none>");
    // Read from a copy under a name of its own, so what this process keeps of the file plays no part.
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("store.conf"));
    if (!QFile::copy(file, copy)) return QStringLiteral("<unreadable>");
    const QVariant v = QSettings(copy, QSettings::IniFormat).value(section + QLatin1Char('/') + key);
    return v.isValid() ? v.toString() : QStringLiteral("<none>");
}

void BoxTableTest::Exec(const QString& sql) {
    Db().Execute(sql);
}

void BoxTableTest::PutTheTerminal() {
    // The guard puts the terminal only once per test, so later calls and TheTerminal reuse the
    // same one.
    if (terminalPut_) return;
    PutTerminal(1, 3, 0);
    terminalPut_ = true;
}

termsim::TerminalState BoxTableTest::TheTerminal() {
    PutTheTerminal();
    return Line(1).Terminal(0);
}

void BoxTableTest::Paste(QLineEdit* box, const QString& text) {
    // The click gives the box the focus so the keys reach it; Ctrl+A selects all its text so that
    // Ctrl+V replaces it instead of inserting.
    QTest::mouseClick(box, Qt::LeftButton);
    QApplication::clipboard()->setText(text);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
}

void BoxTableTest::PasteByMenu(QLineEdit* box, const QString& text) {
    testsupport::PasteByMenu(box, text);
}

QWidget* BoxTableTest::Shown(QWidget* w) {
    w->show();
    QApplication::setActiveWindow(w);
    // A window that never becomes active is recorded as a failure but still returned, so the
    // caller can go on and close it.
    EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    return w;
}

namespace {

// What a box holds after text is pasted over all of it: without the blanks at the ends, then cut to the
// box's length.
QString AfterPaste(const QString& text, int maxLength) {
    return vb::TrimKeyBlanks(text).left(maxLength);
}

// The line boxes a user types into in w: every line edit, but those spin boxes and combo boxes read and
// those of a dialog w keeps for later (a file dialog an export opens is a window of its own).
std::vector<QLineEdit*> LineBoxes(const QWidget* w) {
    std::vector<QLineEdit*> out;
    for (QLineEdit* box : w->findChildren<QLineEdit*>()) {
        if (box->window() != w) continue;
        const QWidget* owner = box->parentWidget();
        if (qobject_cast<const QAbstractSpinBox*>(owner) || qobject_cast<const QComboBox*>(owner)) continue;
        out.push_back(box);
    }
    return out;
}

// The forms whose .ui file declares a line box: a QLineEdit, or a widget of the program's own that is one.
QStringList FormsWithLineBoxes() {
    QStringList forms;
    for (const char* folder : {"app", "print"}) {
        QDirIterator files(QStringLiteral(VORENTA_SOURCE_DIR "/") + QString::fromLatin1(folder),
                           {QStringLiteral("*.ui")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            QXmlStreamReader xml(&file);
            QString form;
            QSet<QString> lineClasses{QStringLiteral("QLineEdit")};
            QSet<QString> used;
            QString custom;
            while (!xml.atEnd()) {
                if (xml.readNext() != QXmlStreamReader::StartElement) continue;
                if (xml.name() == QLatin1String("widget")) {
                    const QString cls = xml.attributes().value(QLatin1String("class")).toString();
                    // The first widget element is the form's top widget, so its name is taken as
                    // the form name.
                    if (form.isEmpty()) form = xml.attributes().value(QLatin1String("name")).toString();
                    used.insert(cls);
                } else if (xml.name() == QLatin1String("class")) {
                    // A custom widget's class element comes before its extends element, so custom
                    // names the class the next extends belongs to; a class extending QLineEdit
                    // then counts as a line box.
                    custom = xml.readElementText();
                } else if (xml.name() == QLatin1String("extends")) {
                    if (xml.readElementText() == QLatin1String("QLineEdit")) lineClasses.insert(custom);
                }
            }
            EXPECT_FALSE(xml.hasError())
                << file.fileName().toStdString() << ": " << xml.errorString().toStdString();
            // Checked only after the whole file is read, since custom widget declarations may come
            // after the widgets that use them.
            if (used.intersects(lineClasses)) forms << form;
        }
    }
    forms.sort();
    return forms;
}

class BoxTable : public BoxTableTest, public ::testing::WithParamInterface<std::size_t> {
protected:
    const Window& W() const { return Windows().at(GetParam()); }

    // Opens the window afresh (after undoing the last case), the table's own check that it opened.
    QPointer<QWidget> Open() {
        if (W().reset) W().reset(*this);
        QPointer<QWidget> w = W().open(*this);
        EXPECT_TRUE(w) << W().form.toStdString() << " did not open";
        return w;
    }
    // Runs the close hook, deletes the window unless it is already gone, delivers deferred
    // deletions, and clears the recorded message boxes so the next case sees only its own.
    void Close(QPointer<QWidget>& w) {
        if (W().close) W().close(*this);
        if (w) delete w.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        boxes.Clear();
    }
    // An empty button name means a key pressed in the box; otherwise a push button of that name is
    // clicked, and only when there is none but an action has that name is its toolbar button
    // pressed.
    void Act(QWidget* w, QLineEdit* box, const Way& way) {
        if (way.button.isEmpty())
            QTest::keyClick(box, way.key);
        else if (!w->findChild<QPushButton*>(way.button) && w->findChild<QAction*>(way.button))
            testsupport::PressToolButton(w, way.button);  // an action a toolbar button shows
        else
            QTest::mouseClick(requireChild<QPushButton>(w, way.button), Qt::LeftButton);
    }
    static QString CaptionOf(const Box& row, const QLineEdit* box) {
        return row.caption.isEmpty() ? ui::BoxCaption(box) : row.caption;
    }
};

TEST_P(BoxTable, EveryBoxIsListedForWhatItIs) {
    QPointer<QWidget> w = Open();
    ASSERT_TRUE(w);
    // Names of the boxes on screen and of the listed rows, sorted so the order of neither matters.
    QStringList found, listed;
    for (const QLineEdit* box : LineBoxes(w)) found << box->objectName();
    for (const Box& row : W().boxes) listed << row.name;
    found.sort();
    listed.sort();
    EXPECT_EQ(found, listed) << "every line box of " << W().form.toStdString()
                             << " is in the table, and only those";
    for (const Box& row : W().boxes) {
        SCOPED_TRACE(row.name.toStdString());
        auto* box = w->findChild<QLineEdit*>(row.name);
        // A listed box that is missing has already failed the comparison above.
        if (!box) continue;
        switch (row.kind) {
            case Kind::ReadOnly:
                EXPECT_TRUE(box->isReadOnly() || !box->isEnabled()) << "a read-only box the user can change";
                EXPECT_FALSE(row.why.isEmpty());
                break;
            case Kind::Password:
                EXPECT_NE(box->echoMode(), QLineEdit::Normal);
                break;
            // A criterion needs a reason like a read-only box, then shares a stored box's paste
            // rule and nameable refusal; only a stored box must also give an expectation and an
            // observer.
            case Kind::Criterion:
                EXPECT_FALSE(row.why.isEmpty());
                [[fallthrough]];
            case Kind::Stores:
                EXPECT_TRUE(ui::FollowsBoxRule(box));
                EXPECT_TRUE(row.told || !CaptionOf(row, box).isEmpty()) << "a refusal could not name the box";
                if (row.kind == Kind::Stores) {
                    EXPECT_TRUE(row.expect && row.stored);
                }
                break;
        }
    }
    Close(w);
}

TEST_P(BoxTable, APasteLosesTheBlanksAtItsEndsBeforeTheBoxCutsIt) {
    for (const Box& row : W().boxes) {
        // A read-only box takes no paste and a password keeps its blanks, so both are skipped.
        if (row.kind == Kind::ReadOnly || row.kind == Kind::Password) continue;
        for (const QString& text : Pastes(row.good)) {
            SCOPED_TRACE(QStringLiteral("%1 “%2”").arg(row.name, text).toStdString());
            QPointer<QWidget> w = Open();
            ASSERT_TRUE(w);
            if (row.before) row.before(w);
            auto* box = requireChild<QLineEdit>(w, row.name);
            row.byMenu ? PasteByMenu(box, text) : Paste(box, text);
            // For example, "99999999999" pasted into a box whose maximum length is 4 should leave
            // "9999".
            EXPECT_EQ(box->text(), AfterPaste(text, box->maxLength()));
            Close(w);
        }
    }
}

TEST_P(BoxTable, EveryWayToActStoresWhatTheBoxShowsOrRefusesNamingTheBox) {
    for (const Box& row : W().boxes) {
        // Each stored box is tried with every way to act and every paste: thirteen cases per way.
        if (row.kind != Kind::Stores) continue;
        for (const Way& way : W().ways) {
            for (const QString& text : Pastes(row.good)) {
                SCOPED_TRACE(QStringLiteral("%1 “%2” by %3").arg(row.name, text, way.name).toStdString());
                QPointer<QWidget> w = Open();
                ASSERT_TRUE(w);
                if (row.before) row.before(w);
                auto* box = requireChild<QLineEdit>(w, row.name);
                // Read before the paste, to show that a refusal changed nothing.
                const QString before = row.stored(*this);
                row.byMenu ? PasteByMenu(box, text) : Paste(box, text);
                // The expectation is worked from what the box holds after the paste, so whatever
                // the box did to the pasted text is already in it.
                const QString inBox = box->text();
                const QString caption = CaptionOf(row, box);
                // Messages from opening and pasting are dropped, so only those the action brings
                // are searched.
                boxes.Clear();
                if (row.after) row.after(box);
                Act(w, box, way);
                const std::optional<QString> want = row.expect(inBox);
                if (want) {
                    EXPECT_EQ(row.stored(*this), *want) << boxes.Prompts().join(" / ").toStdString();
                } else {
                    EXPECT_EQ(row.stored(*this), before) << "nothing stored";
                    const QStringList prompts = boxes.Prompts();
                    EXPECT_TRUE(std::any_of(
                        prompts.begin(), prompts.end(),
                        [&](const QString& p) { return row.told ? row.told(p) : p.contains(caption); }))
                        << "a refusal names " << caption.toStdString() << ": "
                        << prompts.join(" / ").toStdString();
                    // The QPointer is null if the window deleted itself, which fails this check
                    // just as a hidden window does.
                    EXPECT_TRUE(w && w->isVisible()) << "the window stays for the user to mend the box";
                }
                Close(w);
            }
        }
    }
}

std::string WindowName(const ::testing::TestParamInfo<std::size_t>& info) {
    // The form name plus the index, since one form may be listed as several windows and test names
    // must differ.
    return Windows().at(info.param).form.toStdString() + "_" + std::to_string(info.param);
}

// The range is read from the shared list when googletest registers its parameterized tests, after
// the families' static objects have filled it.
INSTANTIATE_TEST_SUITE_P(Windows, BoxTable, ::testing::Range<std::size_t>(0, Windows().size()), WindowName);

// Every form whose .ui file holds a line box is in the table, so a window added later fails here until its
// boxes are listed.
TEST(BoxTableCoverage, EveryFormWithALineBoxIsInTheTable) {
    QStringList listed;
    for (const Window& w : Windows()) listed << w.form;
    // A form listed as several windows counts once.
    listed.removeDuplicates();
    QStringList missing;
    for (const QString& form : FormsWithLineBoxes())
        if (!listed.contains(form)) missing << form;
    EXPECT_TRUE(missing.isEmpty()) << "forms with line boxes missing from the table: "
                                   << missing.join(", ").toStdString();
}

}  // namespace
}  // namespace boxes

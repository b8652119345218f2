// No window gives one Alt letter to two of its controls, and no menu to two of its items: Qt then only moves
// the focus from one to the other and the key never runs either. Read from every form file of the program,
// and, for the captions the code gives, from the windows themselves as they show when the main window's menu
// opens them.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QGroupBox>
#include <QHash>
#include <QKeySequence>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>
#include <vector>

#include "StoredValuesTest.h"
#include "shell/frmMain.h"
#include "shell/modForms.h"
#include "utils/Rights.h"

namespace {

const QString kSourceDir = QStringLiteral(VORENTA_SOURCE_DIR);

// The controls with an Alt letter, by scope (a window, or one menu) and letter.
class Letters {
public:
    void Add(const QString& scope, const QString& caption, const QString& who) {
        const QKeySequence key = QKeySequence::mnemonic(caption);
        if (key.isEmpty()) return;
        scopes_[scope][key.toString(QKeySequence::PortableText)]
            << QStringLiteral("%1 \"%2\"").arg(who, caption);
    }
    // "scope: Alt+C: a "全清(&C)", b "取消(&C)"" for each letter held by two controls of one scope.
    QStringList Twice() const {
        QStringList out;
        for (auto s = scopes_.constBegin(); s != scopes_.constEnd(); ++s)
            for (auto l = s->constBegin(); l != s->constEnd(); ++l)
                if (l->size() > 1) out << QStringLiteral("%1: %2: %3").arg(s.key(), l.key(), l->join(", "));
        return out;
    }
    int Scopes() const { return static_cast<int>(scopes_.size()); }

private:
    QMap<QString, QMap<QString, QStringList>> scopes_;
};

// ---- The form files ----

// A widget or an action of a form file, with the texts it is given and what it holds.
struct UiNode {
    QString cls, name;
    QHash<QString, QString> props;  // "text", "title", "buddy"; a page's tab title as "tab:title"
    QStringList added;              // <addaction>: the actions and menus it shows
    std::vector<UiNode> children;
};

void ReadInto(QXmlStreamReader& xml, UiNode& node);

void ReadNode(QXmlStreamReader& xml, UiNode& node) {
    node.cls = xml.attributes().value(QStringLiteral("class")).toString();
    node.name = xml.attributes().value(QStringLiteral("name")).toString();
    ReadInto(xml, node);
}

// Reads the children of the element the reader is on; layouts and their items hold widgets of the node.
void ReadInto(QXmlStreamReader& xml, UiNode& node) {
    while (xml.readNextStartElement()) {
        const QStringView tag = xml.name();
        if (tag == u"widget" || tag == u"action") {
            node.children.emplace_back();
            ReadNode(xml, node.children.back());
        } else if (tag == u"property" || tag == u"attribute") {
            const QString key = (tag == u"attribute" ? QStringLiteral("tab:") : QString()) +
                                xml.attributes().value(QStringLiteral("name")).toString();
            if (xml.readNextStartElement()) {
                node.props.insert(key, xml.readElementText(QXmlStreamReader::IncludeChildElements));
                xml.skipCurrentElement();
            }
        } else if (tag == u"addaction") {
            node.added << xml.attributes().value(QStringLiteral("name")).toString();
            xml.skipCurrentElement();
        } else if (tag == u"layout" || tag == u"item") {
            ReadInto(xml, node);
        } else if (tag == u"customwidget") {
            // A class of the program's own: the Qt class it is made from, as a widget of that class.
            UiNode custom;
            ReadInto(xml, custom);
            node.children.push_back({QStringLiteral("customwidget"), {}, {}, {}, {}});
            node.children.back().props = custom.props;
        } else if (tag == u"customwidgets") {
            ReadInto(xml, node);
        } else if (tag == u"class" || tag == u"extends") {
            node.props.insert(tag.toString(), xml.readElementText());
        } else {
            xml.skipCurrentElement();
        }
    }
}

struct Form {
    QString file;
    UiNode root;                    // the <ui> element
    QHash<QString, QString> bases;  // the program's own classes, by the Qt class each is made from
    QHash<QString, const UiNode*> actions;

    QString QtClass(QString cls) const {
        for (int guard = 0; bases.contains(cls) && guard < 10; ++guard) cls = bases.value(cls);
        return cls;
    }
};

void IndexActions(const UiNode& node, Form& form) {
    for (const UiNode& c : node.children) {
        if (c.cls.isEmpty() && !c.name.isEmpty()) form.actions.insert(c.name, &c);
        IndexActions(c, form);
    }
}

// The captions of a form's widget that carry a letter: a button's or a box's text, a group's title, a tab's
// title; a label's text only when it names the control its letter moves to. What a box holds is no caption.
QStringList Captions(const Form& form, const UiNode& w) {
    const QString cls = form.QtClass(w.cls);
    QStringList out;
    if (w.props.contains(QStringLiteral("tab:title"))) out << w.props.value(QStringLiteral("tab:title"));
    static const QStringList typedInto = {"QLineEdit", "QTextEdit", "QPlainTextEdit",
                                          "QComboBox", "QSpinBox",  "QDoubleSpinBox"};
    if (typedInto.contains(cls)) return out;
    if (cls == u"QLabel" && w.props.value(QStringLiteral("buddy")).isEmpty()) return out;
    for (const char* p : {"text", "title"})
        if (w.props.contains(QLatin1String(p))) out << w.props.value(QLatin1String(p));
    return out;
}

// The letters of a widget's children in scope; each menu's items in a scope of their own, its title in the
// scope it drops from.
void CollectForm(const Form& form, const UiNode& w, const QString& scope, Letters& out) {
    for (const UiNode& c : w.children) {
        if (c.cls.isEmpty() || c.cls == u"customwidget") continue;  // an action counts where it is added
        if (form.QtClass(c.cls) == u"QMenu") {
            out.Add(scope, c.props.value(QStringLiteral("title")), c.name);
            const QString menu = form.file + QStringLiteral(" menu ") + c.name;
            for (const QString& a : c.added)
                if (const UiNode* action = form.actions.value(a))
                    out.Add(menu, action->props.value(QStringLiteral("text")), a);
            CollectForm(form, c, menu, out);
            continue;
        }
        for (const QString& caption : Captions(form, c)) out.Add(scope, caption, c.name);
        // A menu bar's own actions are its window's; a toolbar's show their pictures without the letter.
        if (form.QtClass(c.cls) == u"QMenuBar")
            for (const QString& a : c.added)
                if (const UiNode* action = form.actions.value(a))
                    out.Add(scope, action->props.value(QStringLiteral("text")), a);
        CollectForm(form, c, scope, out);
    }
}

// Every form file under app/ and print/, relative to the source folder.
QStringList FormFiles() {
    QStringList out;
    for (const char* top : {"app", "print"}) {
        QDirIterator it(kSourceDir + u'/' + QLatin1String(top), {QStringLiteral("*.ui")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) out << it.next().mid(kSourceDir.size() + 1);
    }
    out.sort();
    return out;
}

TEST(FormFiles, NoFormGivesOneAltLetterToTwoControls) {
    const QStringList files = FormFiles();
    ASSERT_TRUE(files.contains(QStringLiteral("app/shell/frmRight.ui"))) << files.join(' ').toStdString();
    Letters letters;
    QStringList unread;
    for (const QString& file : files) {
        QFile f(kSourceDir + u'/' + file);
        if (!f.open(QIODevice::ReadOnly)) {
            unread << file;
            continue;
        }
        Form form;
        form.file = file;
        QXmlStreamReader xml(&f);
        if (xml.readNextStartElement()) ReadInto(xml, form.root);
        if (xml.hasError()) unread << file + QStringLiteral(": ") + xml.errorString();
        for (const UiNode& c : form.root.children)
            if (c.cls == u"customwidget")
                form.bases.insert(c.props.value(QStringLiteral("class")),
                                  c.props.value(QStringLiteral("extends")));
        IndexActions(form.root, form);
        CollectForm(form, form.root, file, letters);
    }
    EXPECT_TRUE(unread.isEmpty()) << unread.join('\n').toStdString();
    EXPECT_GT(letters.Scopes(), 10) << "the forms' letters were not read";
    const QStringList twice = letters.Twice();
    EXPECT_TRUE(twice.isEmpty()) << twice.join('\n').toStdString();
}

// ---- The windows as they show ----

// Qt's own list of the items a menu bar or a toolbar is too narrow to show: the bar's items again.
bool IsOverflow(const QMenu* m) {
    if (auto* bar = qobject_cast<QMenuBar*>(m->parentWidget()))
        return !bar->actions().contains(m->menuAction());
    return m->parentWidget() && m->parentWidget()->objectName().startsWith(QStringLiteral("qt_"));
}

// The window's letters as it shows now: its visible controls and its menu bar in one scope, each of its
// menus' visible items in a scope of their own.
void CollectWindow(QWidget* window, const QString& scope, Letters& out) {
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->window() != window || !w->isVisibleTo(window)) continue;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            out.Add(scope, b->text(), b->objectName());
        } else if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->buddy()) out.Add(scope, l->text(), l->objectName());
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            out.Add(scope, g->title(), g->objectName());
        } else if (auto* tabs = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->isTabVisible(i)) out.Add(scope, tabs->tabText(i), tabs->objectName());
        } else if (auto* bar = qobject_cast<QMenuBar*>(w)) {
            for (QAction* a : bar->actions())
                if (a->isVisible()) out.Add(scope, a->text(), a->objectName());
        }
    }
    for (QMenu* m : window->findChildren<QMenu*>()) {
        if (IsOverflow(m)) continue;
        const QString menu =
            scope + QStringLiteral(" menu ") + (m->objectName().isEmpty() ? m->title() : m->objectName());
        for (QAction* a : m->actions())
            if (a->isVisible() && !a->isSeparator()) out.Add(menu, a->text(), a->objectName());
    }
}

// The source files under app/, print/ and platform/ that give a caption with an Alt letter in code (a text
// literal holding a Chinese character and an '&' before a letter), each with the classes whose constructors
// it holds.
QMap<QString, QStringList> CodeCaptionFiles() {
    static const QRegularExpression literal(QStringLiteral(R"("(?:[^"\\\n]|\\.)*")"));
    static const QRegularExpression letter(QStringLiteral(R"((?<!&)&[A-Za-z0-9])"));
    static const QRegularExpression chinese(QStringLiteral(R"(\p{Han})"));
    static const QRegularExpression constructor(QStringLiteral(R"(\b(\w+)::\1\s*\()"));
    QMap<QString, QStringList> out;
    for (const char* top : {"app", "print", "platform"}) {
        QDirIterator it(kSourceDir + u'/' + QLatin1String(top),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (!f.open(QIODevice::ReadOnly)) continue;
            const QString text = QString::fromUtf8(f.readAll());
            bool captions = false;
            for (auto m = literal.globalMatch(text); m.hasNext() && !captions;) {
                const QString s = m.next().captured();
                captions = s.contains(letter) && s.contains(chinese);
            }
            if (!captions) continue;
            QStringList classes;
            for (auto m = constructor.globalMatch(text); m.hasNext();) classes << m.next().captured(1);
            out.insert(f.fileName().mid(kSourceDir.size() + 1), classes);
        }
    }
    return out;
}

// A window's class and every class it is made from.
QStringList ClassChain(const QWidget* w) {
    QStringList out;
    for (const QMetaObject* m = w->metaObject(); m; m = m->superClass())
        out << QString::fromLatin1(m->className());
    return out;
}

bool IsWindowShown(const QWidget* w) {
    return w->isVisible() && (w->windowType() == Qt::Window || w->windowType() == Qt::Dialog);
}

class WindowLetters : public StoredValuesTest {};

// Every item of the main window's menus, chosen as the administrator chooses it: each window it opens is read
// as it shows (a modal one while it waits for its user) and closed. Every source file that gives captions in
// code must have a window among those read, so a window added later with captions of its own is not missed.
TEST_F(WindowLetters, NoWindowTheMainMenuOpensGivesOneAltLetterToTwoControls) {
    forms::RegisterAllWindows();
    gUserName = QStringLiteral("管理员");
    gUserRight = static_cast<int32_t>(halvune::kAllRights);
    frmMain main;
    main.resize(1024, 700);
    main.show();
    QApplication::setActiveWindow(&main);

    Letters letters;
    QSet<QString> classes;
    QList<QPointer<QWidget>> read;
    int readNow = 0;  // windows read since the item was chosen
    const auto readWindow = [&](QWidget* w) {
        if (read.contains(w)) return;
        read << w;
        ++readNow;
        for (const QString& c : ClassChain(w)) classes.insert(c);
        const QString scope = QStringLiteral("%1 (%2)").arg(QString::fromLatin1(w->metaObject()->className()),
                                                            w->windowTitle());
        CollectWindow(w, scope, letters);
    };
    readWindow(&main);
    // A modal window is read and closed while its item waits for it.
    QTimer modal;
    modal.setInterval(10);
    QObject::connect(&modal, &QTimer::timeout, [&] {
        if (QWidget* w = QApplication::activeModalWidget(); w && w != &main && IsWindowShown(w)) {
            readWindow(w);
            w->close();  // the close box
        }
    });
    modal.start();

    QStringList openedNone;
    QMenuBar* bar = main.menuBar();
    for (QAction* top : bar->actions()) {
        QMenu* menu = top->menu();
        if (!menu) continue;
        for (QAction* item : menu->actions()) {
            // Leaving the program opens no window.
            if (item->isSeparator() || item->menu() || !item->isVisible() ||
                item->objectName() == u"mnuFExit")
                continue;
            readNow = 0;
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
            if (!QTest::qWaitFor([&] { return menu->isVisible(); }, 5000)) {
                openedNone << item->objectName() + QStringLiteral(": its menu did not drop down");
                continue;
            }
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
            if (menu->isVisible()) QTest::keyClick(menu, Qt::Key_Escape);
            QApplication::processEvents();
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w != &main && IsWindowShown(w)) readWindow(w);
            if (readNow == 0) openedNone << item->objectName() + u' ' + item->text();
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w != &main && IsWindowShown(w)) w->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    modal.stop();

    EXPECT_TRUE(openedNone.isEmpty()) << "items that opened no window:\n"
                                      << openedNone.join('\n').toStdString();
    const QStringList twice = letters.Twice();
    EXPECT_TRUE(twice.isEmpty()) << twice.join('\n').toStdString();

    QStringList unread;
    const QMap<QString, QStringList> files = CodeCaptionFiles();
    EXPECT_TRUE(files.contains(QStringLiteral("app/shell/frmMain.cpp")))
        << "the captions in code were not found";
    for (auto f = files.constBegin(); f != files.constEnd(); ++f) {
        bool seen = false;
        for (const QString& c : f.value()) seen = seen || classes.contains(c);
        if (!seen) unread << QStringLiteral("%1 (%2)").arg(f.key(), f.value().join(", "));
    }
    EXPECT_TRUE(unread.isEmpty()) << "files that give captions in code to windows this test did not open:\n"
                                  << unread.join('\n').toStdString();
}

}  // namespace

// What a handler throws is caught where Qt calls it and told once; the event loop goes on with the next
// event, and Qt's own frames are never unwound: the application object's last resort, which logs where an
// exception escaped, is not reached (and under the leak checker nothing Qt held leaks).
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <stdexcept>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "support/MsgBoxRecorder.h"
#include "ui/Application.h"
#include "ui/Guard.h"

namespace {

// The first call throws, every later one counts.
struct FailsOnce {
    int calls = 0;
    void operator()() {
        if (++calls == 1) throw std::runtime_error("第一次失败");
    }
};

// A box whose own key handler fails at its first key.
class KeyBox : public QLineEdit {
public:
    FailsOnce handler;

protected:
    void keyPressEvent(QKeyEvent* e) override try {
        handler();
        QLineEdit::keyPressEvent(e);
    } catch (...) {
        ui::TellUnhandled();
    }
};

// A filter on a box whose key handler fails at its first key; the keys it lets through are typed.
class KeyFilter : public QObject {
public:
    FailsOnce handler;

protected:
    bool eventFilter(QObject*, QEvent* e) override try {
        if (e->type() == QEvent::KeyPress) handler();
        return false;
    } catch (...) {
        return ui::TellUnhandled();
    }
};

// A receiver with a member slot that fails at its first call.
class Receiver : public QObject {
public:
    FailsOnce handler;
    void Clicked() { handler(); }
};

// The warnings Qt's log gets while alive.
class Warnings {
public:
    Warnings() { previous_ = qInstallMessageHandler(&Take); }
    ~Warnings() { qInstallMessageHandler(previous_); }
    Warnings(const Warnings&) = delete;
    Warnings& operator=(const Warnings&) = delete;
    static QStringList& Taken() {
        static QStringList taken;
        return taken;
    }

private:
    static void Take(QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtWarningMsg) Taken() << text;
    }
    QtMessageHandler previous_;
};

}  // namespace

TEST(Guard, AHandlerThatThrowsIsToldOnceAndTheNextEventIsDelivered) {
    ASSERT_NE(dynamic_cast<ui::Application*>(QCoreApplication::instance()), nullptr);
    const QString told = ui::UnhandledText(QStringLiteral("第一次失败"));
    struct Kind {
        const char* name;
        std::function<int()> firstThenSecond;  // delivers two events; returns the handler's calls
        std::function<void()> afterwards;      // further checks of what the second event did
    };
    KeyBox keyBox;
    keyBox.show();
    QLineEdit filtered;
    KeyFilter filter;
    filtered.installEventFilter(&filter);
    filtered.show();
    const Kind kinds[] = {
        {"a clicked slot (a callable)",
         [&] {
             FailsOnce handler;
             QPushButton b(QStringLiteral("点"));
             b.show();
             ui::Connect(&b, &QPushButton::clicked, &b, [&] { handler(); });
             QTest::mouseClick(&b, Qt::LeftButton);
             QTest::mouseClick(&b, Qt::LeftButton);
             return handler.calls;
         },
         {}},
        {"a clicked slot (a receiver's member)",
         [&] {
             Receiver r;
             QPushButton b(QStringLiteral("点"));
             b.show();
             ui::Connect(&b, &QPushButton::clicked, &r, &Receiver::Clicked);
             QTest::mouseClick(&b, Qt::LeftButton);
             QTest::mouseClick(&b, Qt::LeftButton);
             return r.handler.calls;
         },
         {}},
        {"a key handler (the box's own)",
         [&] {
             QTest::keyClick(&keyBox, Qt::Key_A);
             QTest::keyClick(&keyBox, Qt::Key_B);
             return keyBox.handler.calls;
         },
         [&] { EXPECT_EQ(keyBox.text(), QStringLiteral("b")); }},
        {"a key handler (an event filter)",
         [&] {
             QTest::keyClick(&filtered, Qt::Key_A);
             QTest::keyClick(&filtered, Qt::Key_B);
             return filter.handler.calls;
         },
         [&] {
             EXPECT_EQ(filtered.text(), QStringLiteral("b")) << "the failed key is taken, the next typed";
         }},
        {"a timer (a single shot)",
         [&] {
             FailsOnce handler;
             QObject context;
             QTimer::singleShot(0, &context, ui::Guard([&] { handler(); }));
             QTimer::singleShot(0, &context, ui::Guard([&] { handler(); }));
             EXPECT_TRUE(QTest::qWaitFor([&] { return handler.calls == 2; }));
             return handler.calls;
         },
         {}},
        {"a timer (a repeating one's timeout)",
         [&] {
             FailsOnce handler;
             QTimer timer;
             timer.setInterval(1);
             ui::Connect(&timer, &QTimer::timeout, &timer, [&] { handler(); });
             timer.start();
             EXPECT_TRUE(QTest::qWaitFor([&] { return handler.calls >= 2; }));
             timer.stop();
             return handler.calls;
         },
         {}},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        testsupport::MsgBoxRecorder boxes;
        Warnings::Taken().clear();
        int calls = 0;
        {
            Warnings warnings;
            calls = k.firstThenSecond();
        }
        EXPECT_GE(calls, 2) << "the next event did not reach the handler";
        EXPECT_EQ(boxes.Prompts(), QStringList{told});
        // The application object's last resort was not needed: nothing unwound through Qt's frames.
        EXPECT_TRUE(Warnings::Taken().filter(QStringLiteral("escaped a handler")).isEmpty())
            << Warnings::Taken().join(u'\n').toStdString();
        if (k.afterwards) k.afterwards();
    }
}

// An exception that is no std::exception is told as one whose reason is not known; what is told while
// such a message is up goes only to the log.
TEST(Guard, AnUnknownExceptionIsToldAndOneWhileItsMessageIsUpIsNotToldAgain) {
    QPushButton button(QStringLiteral("试"));
    button.show();
    int calls = 0;
    ui::Connect(&button, &QPushButton::clicked, &button, [&] {
        ++calls;
        throw 42;
    });
    QStringList told;
    const ui::MsgBoxHandler before = ui::SetMsgBoxHandler([&](const ui::MsgBoxCall& call) {
        told << call.prompt;
        QTest::mouseClick(&button, Qt::LeftButton);
        return ui::vbOK;
    });
    QTest::mouseClick(&button, Qt::LeftButton);
    ui::SetMsgBoxHandler(before);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(told, QStringList{ui::UnhandledText(QString())});
}

// A handler connected without the guard: the application object catches what escapes it as a last resort,
// tells it the same way, and its log names the receiver, so the missing guard can be found.
TEST(Guard, WhatEscapesAnUnguardedHandlerIsToldAndLoggedWithItsReceiver) {
#if defined(__SANITIZE_ADDRESS__)
    // Unwinding through Qt's frames leaks what they held (the event Qt copied, the count of a guarded pointer
    // to the button): the reason every handler of the program is guarded. That leak is this case's own, not
    // a fault to report.
    const __lsan::ScopedDisabler unwindingThroughQt;
#endif
    QPushButton button(QStringLiteral("试"));
    button.show();
    FailsOnce handler;
    QObject::connect(&button, &QPushButton::clicked, [&] { handler(); });
    testsupport::MsgBoxRecorder boxes;
    Warnings::Taken().clear();
    {
        Warnings warnings;
        QTest::mouseClick(&button, Qt::LeftButton);
        QTest::mouseClick(&button, Qt::LeftButton);
    }
    EXPECT_EQ(handler.calls, 2);
    EXPECT_EQ(boxes.Prompts(), QStringList{ui::UnhandledText(QStringLiteral("第一次失败"))});
    EXPECT_EQ(Warnings::Taken().filter(QStringLiteral("escaped a handler of QPushButton")).size(), 1)
        << Warnings::Taken().join(u'\n').toStdString();
}

#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <concepts>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

// Handlers that Qt calls (slots, timers, event overrides and filters) catch what they throw themselves:
// an exception must not unwind through Qt's own frames, which neither free what they hold nor restore
// what they changed on the way. What is caught is told by the application object (ui::Application), so
// the print libraries, which do not link the window layer, tell it the same way. Header only for them.
namespace ui {

// Tells the exception being handled (call it in a catch block) as ui::Application tells it: UnhandledText
// in a message, once while such a message is up. Returns true, for a handler that answers whether it took
// its event: a handler that failed took it, so nothing else acts on it half done.
//     void X::keyPressEvent(QKeyEvent* e) try { ... } catch (...) { ui::TellUnhandled(); }
//     bool X::eventFilter(QObject* o, QEvent* e) try { ... } catch (...) { return ui::TellUnhandled(); }
inline bool TellUnhandled() {
    QString what;
    try {
        if (const std::exception_ptr e = std::current_exception()) std::rethrow_exception(e);
    } catch (const std::exception& e) {
        what = QString::fromUtf8(e.what());
    } catch (...) {
    }
    QObject* app = QCoreApplication::instance();
    if (!app || !QMetaObject::invokeMethod(app, "TellUnhandled", Qt::DirectConnection, Q_ARG(QString, what)))
        qCritical("unhandled exception: %s", qUtf8Printable(what));
    return true;
}

// A callable that runs f and tells what it throws. Called with more arguments than f takes (a signal's),
// it is left out of the overloads Qt tries, so Qt passes only the first ones f takes, as to a slot.
template <class F>
class Guarded {
public:
    explicit Guarded(F f) : f_(std::move(f)) {}
    template <class... A>
    requires std::invocable<F&, A...>
    void operator()(A&&... a) {
        try {
            std::invoke(f_, std::forward<A>(a)...);
        } catch (...) {
            TellUnhandled();
        }
    }

private:
    F f_;
};

// For a timer's callable, or a call queued to the event loop: QTimer::singleShot(0, box, ui::Guard(...)).
template <class F>
Guarded<std::decay_t<F>> Guard(F&& f) {
    return Guarded<std::decay_t<F>>(std::forward<F>(f));
}

namespace guard_detail {
// A member slot bound to its object, taking exactly the member's parameters (so Qt passes it the first
// arguments of the signal, as it would to the member itself).
template <class Obj, class C, class R, class... P>
auto Bind(Obj* o, R (C::*slot)(P...)) {
    return Guard([o, slot](P... p) { (o->*slot)(std::forward<P>(p)...); });
}
template <class Obj, class C, class R, class... P>
auto Bind(Obj* o, R (C::*slot)(P...) const) {
    return Guard([o, slot](P... p) { (o->*slot)(std::forward<P>(p)...); });
}
}  // namespace guard_detail

// QObject::connect with the slot guarded: what it throws is told where it is called. The same forms as
// QObject::connect takes for new-style connections: a receiver's member, or a callable with or without a
// context object.
template <class Signal>
using SenderOf = const typename QtPrivate::FunctionPointer<Signal>::Object*;

template <class Signal, class Receiver, class C, class R, class... P>
requires std::derived_from<Receiver, QObject> QMetaObject::Connection Connect(
    SenderOf<Signal> sender, Signal signal, Receiver* receiver, R (C::*slot)(P...),
    Qt::ConnectionType type = Qt::AutoConnection) {
    return QObject::connect(sender, signal, receiver, guard_detail::Bind(receiver, slot), type);
}

template <class Signal, class F>
requires(!std::is_member_function_pointer_v<std::decay_t<F>>) QMetaObject::Connection
    Connect(SenderOf<Signal> sender, Signal signal, const QObject* context, F&& slot,
            Qt::ConnectionType type = Qt::AutoConnection) {
    return QObject::connect(sender, signal, context, Guard(std::forward<F>(slot)), type);
}

template <class Signal, class F>
requires(!std::is_member_function_pointer_v<std::decay_t<F>> &&
         !std::is_convertible_v<std::decay_t<F>, const QObject*>) QMetaObject::Connection
    Connect(SenderOf<Signal> sender, Signal signal, F&& slot) {
    return QObject::connect(sender, signal, Guard(std::forward<F>(slot)));
}

}  // namespace ui

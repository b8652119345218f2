#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QString>
#include <QTest>

namespace testsupport {

// Right-clicks box and clicks the entry of the menu it opens that does what key does (the entry shows the
// key after a tab: 粘贴(&P)\tCtrl+V).
inline void ClickBoxMenuEntry(QLineEdit* box, QKeySequence::StandardKey key) {
    // The window system follows a right click with the request for the menu; QTest's click alone does not.
    const QPoint at = box->rect().center();
    QTest::mouseClick(box, Qt::RightButton, Qt::NoModifier, at);
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, box->mapToGlobal(at));
    QApplication::sendEvent(box, &request);
    QMenu* menu = nullptr;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()));
    })) << "no menu opened on "
        << box->objectName().toStdString();
    if (!menu) return;
    const QString shown = QLatin1Char('\t') + QKeySequence(key).toString(QKeySequence::NativeText);
    QAction* entry = nullptr;
    for (QAction* a : menu->actions())
        if (a->text().endsWith(shown)) entry = a;
    EXPECT_TRUE(entry && entry->isEnabled())
        << shown.toStdString() << " in the menu of " << box->objectName().toStdString();
    if (entry && entry->isEnabled())
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(entry).center());
    else
        menu->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Pastes text over all that box holds from the box's own menu, as a user does where a key in the box does
// something else: a right click, 全选, a right click again, 粘贴.
inline void PasteByMenu(QLineEdit* box, const QString& text) {
    QApplication::clipboard()->setText(text);
    ClickBoxMenuEntry(box, QKeySequence::SelectAll);
    ClickBoxMenuEntry(box, QKeySequence::Paste);
}

}  // namespace testsupport

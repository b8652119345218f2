#include "ui/BoxRule.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <limits>

#include "ui/Guard.h"
#include "ui/MsgBox.h"
#include "ui/ResString.h"
#include "vbrt/Vb.h"

namespace ui {

bool FollowsBoxRule(const QLineEdit* box) {
    if (!box || box->isReadOnly() || box->echoMode() != QLineEdit::Normal) return false;
    const QWidget* owner = box->parentWidget();
    return !qobject_cast<const QAbstractSpinBox*>(owner) && !qobject_cast<const QComboBox*>(owner);
}

QString BoxText(const QLineEdit* box) {
    if (!box) return QString();
    if (box->echoMode() != QLineEdit::Normal) return box->text();
    return vb::TrimKeyBlanks(box->text());
}

void TrimBoxEnds(QLineEdit* box) {
    if (!FollowsBoxRule(box) || !box->isModified()) return;
    const QString text = box->text();
    if (!vb::HasKeyBlankAtEnd(text)) return;
    box->setText(vb::TrimKeyBlanks(text));
    box->setModified(true);
}

namespace {

// A label's words as a message names its box: no mnemonic mark, no colon, no blanks at the ends.
QString Words(const QLabel* label) {
    QString text = label->text();
    // A label 员工编号(&E): names the box 员工编号: its mnemonic in brackets goes with the mark.
    static const QRegularExpression mnemonic(QStringLiteral("[(（]&[^)）][)）]"));
    text.remove(mnemonic);
    text.remove(QLatin1Char('&'));
    text = vb::TrimKeyBlanks(text);
    while (text.endsWith(u':') || text.endsWith(u'：')) text.chop(1);
    return vb::TrimKeyBlanks(text);
}

// Whether a label says something (not a lone colon or dash set between two boxes).
bool Says(const QString& words) {
    for (const QChar c : words)
        if (c.isLetterOrNumber()) return true;
    return false;
}

// The label a box's caption comes from when no label names it as its buddy: the nearest one on its left on
// the same line, else the nearest one just above it, among the labels of its own parent.
const QLabel* LabelBeside(const QLineEdit* box) {
    const QWidget* parent = box->parentWidget();
    if (!parent) return nullptr;
    const QRect at = box->geometry();
    const QLabel* left = nullptr;
    const QLabel* above = nullptr;
    int leftGap = std::numeric_limits<int>::max(), aboveGap = std::numeric_limits<int>::max();
    for (const QLabel* label : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        if (!Says(Words(label))) continue;
        const QRect l = label->geometry();
        const int middle = l.center().y();
        if (middle >= at.top() && middle <= at.bottom() && l.right() <= at.left() + 2) {
            const int gap = at.left() - l.right();
            if (gap < leftGap) leftGap = gap, left = label;
        } else if (l.bottom() <= at.top() + 2 && l.left() < at.right() && l.right() > at.left()) {
            const int gap = at.top() - l.bottom();
            if (gap < aboveGap) aboveGap = gap, above = label;
        }
    }
    return left ? left : above;
}

QString PasteRefusal(const QString& caption) {
    return QStringLiteral("%1不能含有制表符、换行符等控制字符，粘贴的内容没有放入。").arg(caption);
}

QLineEdit* RuledBox(QObject* object) {
    auto* box = qobject_cast<QLineEdit*>(object);
    return FollowsBoxRule(box) ? box : nullptr;
}

// The box the user is typing in, whatever window has it.
QLineEdit* FocusedBox() {
    return RuledBox(QApplication::focusWidget());
}

// The box's own menu's paste entry: named so by newer Qt, else known by its words, which Qt's own translation
// gives the same way (粘贴(&P) in Chinese), before the key it shows after a tab.
bool IsPasteEntry(const QAction* action) {
    return action->objectName() == QLatin1String("edit-paste") ||
           action->text().section(QLatin1Char('\t'), 0, 0) == QLineEdit::tr("&Paste");
}

bool ShowMenuWithRuledPaste(QLineEdit* box, const QContextMenuEvent* event) {
    QMenu* menu = box->createStandardContextMenu();
    for (QAction* action : menu->actions()) {
        if (!IsPasteEntry(action)) continue;
        QObject::disconnect(action, nullptr, box, nullptr);
        ui::Connect(action, &QAction::triggered, box,
                    [box] { PasteIntoBox(box, QGuiApplication::clipboard()->text(QClipboard::Clipboard)); });
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    return true;
}

bool DropIntoBox(QLineEdit* box, QDropEvent* drop) {
    // A drag within the box moves its own text, which Qt does; what comes from elsewhere is a paste.
    if (drop->source() == box || !drop->mimeData()->hasText()) return false;
    box->deselect();
    box->setCursorPosition(box->cursorPositionAt(drop->position().toPoint()));
    if (PasteIntoBox(box, drop->mimeData()->text())) {
        drop->acceptProposedAction();
        box->setFocus(Qt::MouseFocusReason);
    } else {
        drop->ignore();
    }
    return true;
}

}  // namespace

QString BoxCaption(const QLineEdit* box) {
    if (!box) return QString();
    const QString named = vb::TrimKeyBlanks(box->accessibleName());
    if (!named.isEmpty()) return named;
    if (const QWidget* window = box->window())
        for (const QLabel* label : window->findChildren<QLabel*>())
            if (label->buddy() == box && Says(Words(label))) return Words(label);
    if (const QLabel* beside = LabelBeside(box)) return Words(beside);
    return QString();
}

bool PasteIntoBox(QLineEdit* box, const QString& text) {
    const QString put = vb::TrimKeyBlanks(text);
    if (vb::HasKeyControl(put)) {
        const QString caption = BoxCaption(box);
        MsgBox(PasteRefusal(caption.isEmpty() ? QStringLiteral("此输入框") : caption), vbInformation,
               LoadResString(12));
        box->setFocus();
        return false;
    }
    if (put.isEmpty() && !box->hasSelectedText()) return true;
    // insert() cuts at the box's length what is left once the blanks are gone.
    box->insert(put);
    return true;
}

bool BoxRuleTakes(QObject* receiver, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress: {
            QLineEdit* box = RuledBox(receiver);
            if (!box) return false;
            const auto* key = static_cast<const QKeyEvent*>(event);
            if (key->matches(QKeySequence::Paste))
                return PasteIntoBox(box, QGuiApplication::clipboard()->text(QClipboard::Clipboard)), true;
            // Enter acts on what the box holds; Esc asks whether to save it.
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape)
                TrimBoxEnds(box);
            return false;
        }
        case QEvent::ContextMenu:
            if (QLineEdit* box = RuledBox(receiver))
                return ShowMenuWithRuledPaste(box, static_cast<const QContextMenuEvent*>(event));
            return false;
        case QEvent::MouseButtonRelease: {
            QLineEdit* box = RuledBox(receiver);
            if (!box || static_cast<const QMouseEvent*>(event)->button() != Qt::MiddleButton ||
                !QGuiApplication::clipboard()->supportsSelection())
                return false;
            PasteIntoBox(box, QGuiApplication::clipboard()->text(QClipboard::Selection));
            return true;
        }
        case QEvent::Drop:
            if (QLineEdit* box = RuledBox(receiver)) return DropIntoBox(box, static_cast<QDropEvent*>(event));
            return false;
        case QEvent::FocusOut:
            if (QLineEdit* box = RuledBox(receiver)) TrimBoxEnds(box);
            return false;
        case QEvent::MouseButtonPress:
            // A click elsewhere acts on what the box holds: a toolbar button or a menu takes no focus from
            // it.
            if (QLineEdit* box = FocusedBox(); box && box != receiver) TrimBoxEnds(box);
            return false;
        case QEvent::Close:
            // A window closing may ask whether to save what its boxes hold.
            if (QLineEdit* box = FocusedBox(); box && box->window() == receiver) TrimBoxEnds(box);
            return false;
        case QEvent::Shortcut:
            // A mnemonic or a shortcut acts on what the box holds, as a click would.
            if (QLineEdit* box = FocusedBox()) TrimBoxEnds(box);
            return false;
        default:
            return false;
    }
}

}  // namespace ui

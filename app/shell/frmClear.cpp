/*
 * Two destructive maintenance actions: initialising the whole database through ClearAll, and
 * clearing one date period through ClearPeriod. Each first asks a warning question whose default
 * button is the second, so Enter alone does not confirm. Both then go through RunClear. It refuses
 * while another operation runs and locks the dialog. It runs the clearing on gConn under a
 * JobWindow that reports progress table by table, then unlocks the dialog and shows the outcome. A
 * period clearing also lists the rows ClearPeriod left behind, which it collects in a
 * ClearingLeft.
 */
#include "shell/frmClear.h"

#include <QDate>
#include <QStyle>

#include "shell/DbOperation.h"
#include "shell/JobWindow.h"
#include "shell/modDataBase.h"
#include "shell/modMaint.h"
#include "shell/modPub.h"
#include "shell/modPublic.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/MsgBox.h"
#include "ui_frmClear.h"

namespace {

const QString kBlankLine = QStringLiteral("\r\n\r\n");
const QString kAdmin = QStringLiteral("管理员");

// The outcome line of a clearing, with the error's description when one was raised.
QString Outcome(const QString& message, const DbJobResult& r) {
    // With an empty description the message stands alone; otherwise it is the message, a blank
    // line, then the description.
    return r.description.isEmpty() ? message : message + kBlankLine + r.description;
}

// Rows a clearing of a period left though they may lie in it, under a heading that says why: named, the
// first 20 of them, so that the message stays on the screen.
QString LeftText(const QString& heading, const QStringList& rows) {
    // Example: 25 rows give the heading with 25, then the first 20 rows one per line, then a
    // closing line with the total 25. Exactly 20 rows get no closing line.
    constexpr int kShown = 20;
    QString text = heading.arg(rows.size());
    for (int i = 0; i < rows.size() && i < kShown; ++i) text += QStringLiteral("\r\n") + rows.at(i);
    if (rows.size() > kShown) text += QStringLiteral("\r\n……等共%1条").arg(rows.size());
    return text;
}

QString LeftText(const ClearingLeft& left) {
    QString text;
    // Each non-empty list adds its own section after a blank line. With both lists empty the
    // result is empty, so the success message is left as it is.
    if (!left.reversed.isEmpty())
        text += kBlankLine +
                LeftText(QStringLiteral("以下%1条记录的结束日期早于开始日期，未清除："), left.reversed);
    if (!left.unread.isEmpty())
        text += kBlankLine + LeftText(QStringLiteral("以下%1条记录的日期无法读取，未清除："), left.unread);
    return text;
}

// The same clearing for both buttons: the dialog locked and the wait window saying what is being done
// meanwhile, the outcome shown with the caption.
template <class Clear>
bool RunClear(QDialog* dialog, Clear&& clear, const QString& done, const QString& failed,
              const QString& doing, const ClearingLeft* left = nullptr) {
    if (RefuseWhileOperationRuns(dialog->windowTitle())) return false;
    DisableForm(dialog);
    DbJobResult r;
    // Without an open connection no clearing is attempted, and the closed-connection text becomes
    // the description shown after the failure line.
    if (gConn && gConn->IsOpen()) {
        JobWindow window(doing);
        // Called by the clearing after each table, with n tables done out of total. Example: 3 of
        // 12 updates the wait window to "已清除 3 / 12 个数据表".
        const TablesCleared told = [&window](int n, int total) {
            window.Step(QStringLiteral("已清除 %1 / %2 个数据表").arg(n).arg(total));
        };
        // clear writes r inside the job; r is read only after Run has returned and the window has
        // closed at the end of this block.
        window.Run([&] { r = clear(*gConn, told); });
    } else {
        r.description = ado::ClosedConnectionText();
    }
    EnableForm(dialog);
    QString message = r.ok ? done : Outcome(failed, r);
    // Left-behind rows are listed only after a success; a failed clearing shows just its failure.
    if (r.ok && left) message += LeftText(*left);
    ui::MsgBox(message, r.ok ? ui::vbInformation : ui::vbExclamation, dialog->windowTitle());
    return r.ok;
}

}  // namespace

frmClear::frmClear(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::frmClear>()) {
    ui->setupUi(this);
    // No OK button is passed: the two clearing buttons act directly, and the dialog has only
    // Cancel besides them.
    InitMaintDialog(this, ui->imgPic, QStyle::SP_MessageBoxWarning, nullptr, ui->cmdCancel);
    ui->dtDate_0->setDate(QDate::currentDate());
    ui->dtDate_1->setDate(QDate::currentDate());
    ui::Connect(ui->cmdIni, &QPushButton::clicked, this, [this] { ClearAllUserData(); });
    ui::Connect(ui->cmdCur, &QPushButton::clicked, this, [this] { ClearPeriodData(); });
    ui::Connect(ui->cmdCancel, &QPushButton::clicked, this, [this] { reject(); });
    ui->dtDate_0->installEventFilter(this);
    ui->dtDate_1->installEventFilter(this);
    installEventFilter(this);
}

frmClear::~frmClear() = default;

bool frmClear::ClearAllUserData() {
    const QString question = QStringLiteral("注意：此操作极其危险！若非系统刚启用,一般不用.") + kBlankLine +
                             QStringLiteral("此举将清空数据库所有用户数据！") + kBlankLine +
                             QStringLiteral("您确定要进行此操作吗？");
    if (ui::MsgBox(question, ui::vbOKCancel | ui::vbExclamation | ui::vbDefaultButton2,
                   QStringLiteral("初始化数据库")) != ui::vbOK)
        return false;
    return RunClear(
        this, [](ado::Connection& conn, const TablesCleared& told) { return ClearAll(conn, kAdmin, told); },
        QStringLiteral("初始化数据成功！"), QStringLiteral("初始化数据未成功！"),
        QStringLiteral("正在初始化数据库，请稍候..."));
}

bool frmClear::ClearPeriodData() {
    // If a date box cannot commit its typed text, nothing is asked and nothing is cleared.
    if (!ui::DateBox::CommitAll(this)) return false;
    const QString question = QStringLiteral("注意:此极其操作危险!一般禁止使用!") + kBlankLine +
                             QStringLiteral("此举将清除本期该日期范围内所有数据!") + kBlankLine +
                             QStringLiteral("您确定要进行此操作吗？");
    if (ui::MsgBox(question, ui::vbOKCancel | ui::vbExclamation | ui::vbDefaultButton2,
                   QStringLiteral("系统提示")) != ui::vbOK)
        return false;
    // The work tables keep their dates as "yyyy-mm-dd", so the period is handed on in that form.
    const QDate start = ui->dtDate_0->date();
    const QDate end = ui->dtDate_1->date();
    // A range CheckDateRange rejects stops here, before any table is touched.
    if (!CheckDateRange(DbDateText(start), DbDateText(end))) return false;
    // left lives in this frame. The lambda captures it by reference, and RunClear reads it only
    // before returning, so it outlives both uses.
    ClearingLeft left;
    return RunClear(
        this,
        [&](ado::Connection& conn, const TablesCleared& told) {
            return ClearPeriod(conn, start, end, told, &left);
        },
        QStringLiteral("清除数据成功！"), QStringLiteral("清除数据未成功"),
        QStringLiteral("正在清除数据，请稍候..."), &left);
}

bool frmClear::eventFilter(QObject* watched, QEvent* event) try {
    // nullptr in place of an OK button, matching the constructor; only the two date boxes take
    // part in the key handling.
    if (MaintDialogKey(nullptr, ui->cmdCancel, watched, event, {ui->dtDate_0, ui->dtDate_1})) return true;
    return QDialog::eventFilter(watched, event);
} catch (...) {
    return ui::TellUnhandled();
}

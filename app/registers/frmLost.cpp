#include "registers/frmLost.h"

#include <QAction>
#include <QDate>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <cmath>
#include <exception>

#include "ado/Command.h"
#include "ado/Connection.h"
#include "ado/JetSql.h"
#include "core/KeyReferences.h"
#include "grid/FlexGrid.h"
#include "records/IdBatch.h"
#include "records/clsTrans.h"
#include "records/clsTransLost.h"
#include "reference/StoredRecord.h"
#include "registers/RegisterMessages.h"
#include "shell/modMain.h"
#include "shell/modPub.h"
#include "shell/modPublic.h"
#include "shell/modSearch.h"
#include "terminals/SwipeCollector.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui/MsgBox.h"
#include "ui_frmLost.h"
#include "vbrt/Vb.h"

namespace {

constexpr int kCols = 12;
constexpr int kIdCol = 11;
constexpr int kEmpCol = 5;
constexpr int kDateCol = 3;
constexpr int kTimeCol = 4;

}  // namespace

frmLost::frmLost(QWidget* parent) : SwipeList(parent), ui(std::make_unique<Ui::frmLost>()) {
    ui->setupUi(this);
    // BTN_EDIT has no action on this list and is not shown.
    SetupList({.captionId = 1250,
               .caption = "异常刷卡记录",
               .headerId = 1251,
               .header = "^提取时间        |<错误原因     |^卡号    |^刷卡日期  |^刷卡时间 |^员工编号 |<员工姓名 "
                         "|<部门     |^班次 |^考勤机地址|<考勤机名称 |ID",
               .cols = kCols,
               .idCol = kIdCol,
               .kind = QK_TRANSLOST,
               .reportKey = "G_TRANSLOST",
               .bound = false},
              {ui->picMsg, ui->lblMsg, ui->lblCount, ui->fraBar, ui->fraList, ui->msfGrid},
              {{"BTN_SAVE", "转存当前记录", "存", 0x2E7D32},
               {"BTN_DEL", "删除当前所选记录", "删", 0xC62828},
               kDeleteAll, kFind, kRefresh, kPrint, kPreview, kExcel, kClose});
    // Room for the longest reasons the collection writes (one alone, or the card's, date's and time's
    // joined) and for a whole date.
    ui->msfGrid->FitColumnWidth(1, ResText(1164, QStringLiteral("未登记卡(该卡未入员工资料库)")));
    ui->msfGrid->FitColumnWidth(1, ResText(1165, QStringLiteral("卡号不正常")) + u'-' +
                                       ResText(1160, QStringLiteral("考勤日期非法")) + u'-' +
                                       ResText(1161, QStringLiteral("考勤时间非法")));
    ui->msfGrid->FitColumnWidth(3, QStringLiteral("0000-00-00"));
    ui->txtEdit->hide();

    // The Edit menu is never shown; its print item carries F9.
    AddMenuItem("mnuEditPrint", "打印(&P)", "F9", [this] { PrintList(false); });

    ui::Connect(ui->msfGrid, &grid::FlexGrid::MouseDown, this, [this](Qt::MouseButton, auto, int, int y) {
        // The view counts the data rows from 0; the fixed row is its header.
        const int viewRow = ui->msfGrid->rowAt(ui::TwipsToPixels(y));
        mouseRow_ = viewRow < 0 ? -1 : viewRow + ui->msfGrid->FixedRows();
    });
    ui::Connect(ui->msfGrid, &grid::FlexGrid::DblClick, this, [this] { OpenEditBox(); });
}

frmLost::~frmLost() = default;

SwipeList::Deleter frmLost::MakeDeleter() {
    return DeleterOf<clsTransLost>();
}

// ---- Typing an employee id into a row ----

void frmLost::OpenEditBox() {
    grid::FlexGrid* g = ui->msfGrid;
    if (g->Rows() <= g->FixedRows() || mouseRow_ < g->FixedRows() || g->Row() < g->FixedRows()) return;
    g->SetCol(kEmpCol);
    // As stored: 'E06 ' is another employee than 'E06'.
    OldEmpID = g->TextMatrix(g->Row(), kEmpCol);
    PlaceTextOnCell(g, ui->txtEdit);
}

bool frmLost::CommitEdit() {
    grid::FlexGrid* g = ui->msfGrid;
    if (ui->txtEdit->isVisible()) ui->txtEdit->hide();
    // The box still showing the row's number leaves it as it is; a number typed is trimmed.
    if (ui->txtEdit->text() == OldEmpID) return true;
    const QString id = vb::TrimKeyBlanks(ui->txtEdit->text());
    if (id == OldEmpID) return true;
    const int row = g->Row();
    if (row < g->FixedRows() || row >= g->Rows()) return true;
    const EmployeeLookUp emp = id.isEmpty() ? EmployeeLookUp{} : FindStoredEmployee(id);
    if (!emp.failure.isEmpty()) {
        // Not read is not "not stored": the row keeps the employee it had.
        ShowReadFailure(emp.failure);
        return false;
    }
    if (emp.found) {
        g->SetTextMatrix(row, kEmpCol, id);
        g->SetTextMatrix(row, 2, emp.card);
        g->SetTextMatrix(row, 6, emp.name);
        g->SetTextMatrix(row, 7, emp.dept);
    } else {
        for (int c : {kEmpCol, 2, 6, 7}) g->SetTextMatrix(row, c, QString());
    }
    // The next commit compares with what the row holds now.
    OldEmpID = g->TextMatrix(row, kEmpCol);
    return true;
}

// ---- Re-filing ----

QString frmLost::WhyNotFiled(int row) const {
    const grid::FlexGrid* g = ui->msfGrid;
    // An accepted swipe must carry a day that exists and a time of the day, as the collection files them.
    static const QRegularExpression dateShape(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    static const QRegularExpression timeShape(QStringLiteral("^(\\d{2}):(\\d{2})$"));
    const QString date = g->TextMatrix(row, kDateCol).trimmed();
    const QRegularExpressionMatch d = dateShape.match(date);
    if (!d.hasMatch() || !QDate(d.captured(1).toInt(), d.captured(2).toInt(), d.captured(3).toInt()).isValid())
        return QStringLiteral("刷卡日期“%1”不是有效的日期（yyyy-mm-dd），不能转存！").arg(date);
    const QString time = g->TextMatrix(row, kTimeCol).trimmed();
    const QRegularExpressionMatch t = timeShape.match(time);
    if (!t.hasMatch() || t.captured(1).toInt() > 23 || t.captured(2).toInt() > 59)
        return QStringLiteral("刷卡时间“%1”不是有效的时间（hh:mm），不能转存！").arg(time);
    return QString();
}

bool frmLost::RefileCurrentRow() {
    grid::FlexGrid* g = ui->msfGrid;
    const int row = g->Row();
    if (!HasRecord() || row < g->FixedRows() || row >= g->Rows()) return false;
    // The cells as the row holds them: the employee's number, card and terminal as stored (a number
    // differing only by a blank is another employee's). Date and time are checked in their trimmed shape.
    auto cell = [&](int c) {
        const QString text = g->TextMatrix(row, c);
        return c == kDateCol || c == kTimeCol ? text.trimmed() : text;
    };
    if (cell(kEmpCol).trimmed().isEmpty()) {
        ui::MsgBox(QStringLiteral("员工库中没有该员工！"), ui::vbInformation, ui::DefaultTitle());
        return false;
    }
    if (const QString why = WhyNotFiled(row); !why.isEmpty()) {
        ui::MsgBox(why, ui::vbInformation, windowTitle());
        return false;
    }
    const QString failed = ResText(1, QStringLiteral("保存未成功！"));
    try {
        clsTrans trans;
        trans.HConnect(gConn.get());
        trans.FCardID(cell(2));
        trans.FDcuID(cell(9));
        trans.FDoor(cell(10));
        trans.FEmpID(cell(kEmpCol));
        trans.FName(cell(6));
        trans.FDept(cell(7));
        // The shift as the record reads it: a text that is no number ('x', '7x') is named, never filed as
        // the number it starts with.
        const QString flagText = g->TextMatrix(row, 8);
        int16_t flag = 0;
        QString unread;
        try {
            flag = clsRecord::SmallNumberOf(flagText);
            if (flag < 0 || flag > 255) throw vb::Overflow();
        } catch (const std::exception& e) {
            unread = QString::fromUtf8(e.what());
        }
        if (!unread.isEmpty()) {
            ui::MsgBox(failed + gDoubleCrLf +
                           QStringLiteral("班次“%1”无法读取：%2（F_Flag）").arg(flagText, unread),
                       ui::vbInformation, windowTitle());
            return false;
        }
        trans.FFlag(static_cast<uint8_t>(flag));
        trans.FDate(cell(kDateCol));
        trans.FTime(cell(kTimeCol));
        trans.FIsEnter(1);
        trans.FIsExit(0);
        trans.FIsKQ(1);

        // Filed and taken off the rejected swipes together, or not at all. A refusal is told only once the
        // transaction is over, so that no lock is held while the user reads it.
        //
        // The accepted swipe keeps what the terminal sent (F_Sent), by which the collection knows the
        // record when the terminal delivers it again. A swipe stored already (the same card, date, time
        // and terminal, or the same record of the terminal re-filed before) is not stored twice: the
        // rejected row is taken off, and the stored swipe takes its key if it has none. When the stored
        // swipe carries the key of another record, the row stays where its key keeps it known.
        SwipeCollector::UpgradeSchema(*gConn);
        enum class Outcome { Added, Known, Taken, Gone, NoEmployee, Refused, NotDeleted };
        Outcome outcome = Outcome::Refused;
        eDB_RESULT r = DB_DELOK;
        QString err;
        {
            ado::Transaction work(*gConn);
            const int64_t id = RecordIdOf(g->TextMatrix(row, kIdCol));
            ado::Command lostRow(*gConn, QStringLiteral("select F_Sent from T_TransLost where F_ID=?"));
            lostRow.Bind(1, static_cast<qlonglong>(id));
            const auto lostRows = lostRow.Rows();
            if (lostRows.empty()) {
                outcome = Outcome::Gone;
            } else if (ado::Command employee(*gConn, QStringLiteral("select count(*) from T_Emp where F_EmpID=?"));
                       employee.Bind(1, cell(kEmpCol)).Rows().front()[0].toLongLong() == 0) {
                // The row's employee was looked up when the id was typed; another workstation may have
                // renumbered or deleted him since.
                outcome = Outcome::NoEmployee;
            } else {
                const QString sent = lostRows[0][0].isNull() ? QString() : lostRows[0][0].toString();
                ado::Command same(*gConn,
                                  QStringLiteral("select F_ID,F_Sent from T_Trans where (F_CardID=? and "
                                                 "F_Date=? and F_Time=? and F_DcuID=?) or (F_Sent=? and ") +
                                      SentIndexCondition() +
                                      QStringLiteral(" and F_DcuID=?) order by F_ID limit 1"));
                same.Bind(1, cell(2))
                    .Bind(2, cell(kDateCol))
                    .Bind(3, cell(kTimeCol))
                    .Bind(4, cell(9))
                    .Bind(5, sent)
                    .Bind(6, cell(9));
                const auto known = same.Rows();
                bool stored = false;
                if (!known.empty()) {
                    const QString theirs = known[0][1].isNull() ? QString() : known[0][1].toString();
                    if (sent.isEmpty() || theirs == sent) {
                        outcome = Outcome::Known;
                        stored = true;
                    } else if (theirs.isEmpty()) {
                        outcome = Outcome::Known;
                        stored = true;
                        ado::Command key(*gConn, QStringLiteral("update T_Trans set F_Sent=? where F_ID=?"));
                        key.Bind(1, sent).Bind(2, known[0][0]).Execute();
                    } else {
                        // The stored swipe is another record of the terminal: this one's key would be lost
                        // with its row, and the record filed again when the terminal sends it once more.
                        outcome = Outcome::Taken;
                    }
                } else if (trans.Add(err, 0) == DB_ADDOK) {
                    outcome = Outcome::Added;
                    stored = true;
                    // The row just added has the largest id: the write lock is held since the start.
                    ado::Command key(*gConn, QStringLiteral("update T_Trans set F_Sent=? where F_ID=(select "
                                                            "max(F_ID) from T_Trans)"));
                    key.Bind(1, sent).Execute();
                }
                if (stored) {
                    clsTransLost lost;
                    lost.HConnect(gConn.get());
                    lost.FID(id);
                    err.clear();
                    r = lost.Delete(err, 0);
                    if (r == DB_DELOK)
                        work.Commit();
                    else
                        outcome = Outcome::NotDeleted;
                }
            }
        }
        switch (outcome) {
            case Outcome::Refused:
                ui::MsgBox(failed + gDoubleCrLf + err, ui::vbExclamation, windowTitle());
                return false;
            case Outcome::NotDeleted:
                regmsg::SayNotDeleted(r, err, true);
                return false;
            case Outcome::Gone:
                ui::MsgBox(stored::RefiledOrGoneText(), ui::vbInformation, windowTitle());
                return false;
            case Outcome::NoEmployee:
                ui::MsgBox(QStringLiteral("员工库中没有该员工！"), ui::vbInformation, ui::DefaultTitle());
                return false;
            case Outcome::Known: {
                const QString told = QStringLiteral(
                                         "该刷卡记录（卡号%1，%2 %3，考勤机%4）已在刷卡记录中，不再重复转存；"
                                         "已从异常刷卡记录中删除。")
                                         .arg(cell(2), cell(kDateCol), cell(kTimeCol), cell(9));
                RemoveGridRow(g, row);
                ShowCount();
                ui::MsgBox(told, ui::vbInformation, windowTitle());
                return false;
            }
            case Outcome::Taken:
                ui::MsgBox(
                    QStringLiteral("该刷卡记录（卡号%1，%2 %3，考勤机%4）已在刷卡记录中，不能重复转存！")
                        .arg(cell(2), cell(kDateCol), cell(kTimeCol), cell(9)),
                    ui::vbInformation, windowTitle());
                return false;
            case Outcome::Added:
                break;
        }
        RemoveGridRow(g, row);
        ShowCount();
        return true;
    } catch (const std::exception& e) {
        ui::MsgBox(failed + gDoubleCrLf + regmsg::ErrorText(e), ui::vbExclamation, windowTitle());
        return false;
    }
}

bool frmLost::OwnButton(const QString& key) {
    // The toolbar takes no focus, so an id still being typed is committed here first: re-filing must see
    // the employee the box shows, and no other command leaves the box open.
    const bool taken = !ui->txtEdit->isVisible() || CommitEdit();
    if (key != QLatin1String("BTN_SAVE")) return false;
    // A number that could not be looked up files nothing under the employee the row had.
    if (!taken) return true;
    RefileCurrentRow();
    return true;
}

bool frmLost::eventFilter(QObject* watched, QEvent* event) try {
    if (watched == ui->txtEdit) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            grid::FlexGrid* g = ui->msfGrid;
            switch (ui::KeyCode(key)) {
                case 13:
                    ui->txtEdit->hide();
                    g->setFocus();
                    CommitEdit();
                    return true;
                case 38:  // Up: the row above becomes current; the box stays where it is
                    if (g->Row() > g->FixedRows()) g->SetRow(g->Row() - 1);
                    return true;
                case 40:  // Down
                    if (g->Row() < g->Rows() - 1) g->SetRow(g->Row() + 1);
                    return true;
                default:
                    break;
            }
        }
        if (event->type() == QEvent::FocusOut && ui->txtEdit->isVisible()) CommitEdit();
    }
    return SwipeList::eventFilter(watched, event);
} catch (...) {
    return ui::TellUnhandled();
}

#include "reference/StoredRecord.h"

#include "shell/modPublic.h"
#include "ui/MsgBox.h"
#include "ui/ResString.h"

namespace stored {

// The words hold whoever changed the record: another workstation, or this one (its own renumbering of an
// employee, its own daily run) while the editor or list was open.
QString GoneText() {
    return QStringLiteral("该记录已被删除，请刷新。");
}

void TellUnread(eDB_RESULT result, const QString& err, const QString& title) {
    if (result == DB_SELEMPTY)
        ui::MsgBox(GoneText(), ui::vbInformation, title);
    else
        ui::MsgBox(ui::LoadResString(1) + gDoubleCrLf + err, ui::vbExclamation, title);
}

void TellUnreadFields(const QString& reason, const QString& title) {
    ui::MsgBox(QStringLiteral("读取数据未成功！") + gDoubleCrLf + reason + gDoubleCrLf +
                   QStringLiteral("编辑窗口中该项没有显示存储的内容，请输入正确的值后再保存。"),
               ui::vbExclamation, title);
}

void TellUncalculable(const QString& reason, const QString& title) {
    ui::MsgBox(QStringLiteral("读取数据未成功！") + gDoubleCrLf + reason + gDoubleCrLf +
                   QStringLiteral("该记录由计算生成，可重新计算或删除该记录。"),
               ui::vbExclamation, title);
}

void TellUnreadKey(const QString& caption, const QString& key, const QString& reason, const QString& title) {
    ui::MsgBox(QStringLiteral("读取数据未成功！") + gDoubleCrLf +
                   QStringLiteral("该记录的%1“%2”无法读取：%3").arg(caption, key, reason) + gDoubleCrLf +
                   QStringLiteral("该记录不能修改，可删除该记录。"),
               ui::vbExclamation, title);
}

QString RefiledOrGoneText() {
    return QStringLiteral("该记录已被转存或删除，请刷新。");
}

bool TellRefused(eDB_RESULT result, const QString& title, bool& reload) {
    reload = false;
    switch (result) {
        case DB_UPDNONE:
            ui::MsgBox(QStringLiteral("该记录已被删除，您的修改没有保存。请刷新。"),
                       ui::vbExclamation, title);
            return true;
        case DB_DELNONE:
            ui::MsgBox(GoneText(), ui::vbExclamation, title);
            return true;
        case DB_DELCHANGED:
            ui::MsgBox(QStringLiteral("该记录已被修改，没有删除。请刷新后再确认。"),
                       ui::vbExclamation, title);
            return true;
        case DB_UPDCHANGED:
            reload = ui::MsgBox(QStringLiteral("该记录在您打开之后已被修改，您的修改没有保存。") +
                                    gDoubleCrLf + QStringLiteral("是否重新读取该记录？"),
                                ui::vbYesNo | ui::vbExclamation, title) == ui::vbYes;
            return true;
        default:
            return false;
    }
}

}  // namespace stored

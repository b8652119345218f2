/*
 * Shows the register lists' questions and failure notices in message boxes, mostly passing ResText
 * a number with the Chinese wording, and turns an exception into the text those notices show.
 */
#include "registers/RegisterMessages.h"

#include "ado/Error.h"
#include "shell/modMain.h"
#include "shell/modPublic.h"
#include "ui/MsgBox.h"

namespace regmsg {

QString ErrorText(const std::exception& e) {
    // A database error gives its own description; any other exception's what() is read as local
    // 8-bit text.
    if (const auto* a = dynamic_cast<const ado::Error*>(&e)) return a->Description;
    return QString::fromLocal8Bit(e.what());
}

bool ConfirmShowAll() {
    return ui::MsgBox(QStringLiteral("您真的想显示所有记录吗？"), ui::vbYesNo | ui::vbQuestion,
                      QStringLiteral("刷新提示")) == ui::vbYes;
}

bool ConfirmDelete(bool all) {
    const QString prompt =
        all ? ResText(1252, QStringLiteral("数据删除不能恢复，您真的删除当前所有的记录吗?"))
            : ResText(31, QStringLiteral("数据删除不能恢复，您真的要删除所选的数据吗?"));
    return ui::MsgBox(prompt, ui::vbYesNo | ui::vbQuestion, ResText(32, QStringLiteral("删除提示"))) ==
           ui::vbYes;
}

void SayNotDeleted(eDB_RESULT r, const QString& err, bool sayInUse) {
    const QString title = ResText(32, QStringLiteral("删除提示"));
    // An in-use refusal gets its own words only when sayInUse is set; otherwise it reads like any
    // failure, with err after a blank line.
    if (r == DB_DELINUSE && sayInUse)
        ui::MsgBox(ResText(35, QStringLiteral("该资料在被系统使用，不能删除！")), ui::vbExclamation, title);
    else
        ui::MsgBox(ResText(33, QStringLiteral("删除未成功！")) + gDoubleCrLf + err, ui::vbExclamation, title);
}

void SayDeleteFailed(const std::exception& e) {
    ui::MsgBox(ResText(33, QStringLiteral("删除未成功！")) + gDoubleCrLf + ErrorText(e), ui::vbExclamation,
               ResText(32, QStringLiteral("删除提示")));
}

}  // namespace regmsg

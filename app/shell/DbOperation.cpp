/*
 * Counts live DbOperation objects in one shared counter, so Running reports whether any exists and
 * RefuseWhileOperationRuns warns while one does.
 */
#include "shell/DbOperation.h"

#include "ui/MsgBox.h"

namespace {
// A count rather than a flag, so nested operations keep Running true until the outermost one is
// destroyed.
int gRunning = 0;
}

DbOperation::DbOperation() {
    ++gRunning;
}

DbOperation::~DbOperation() {
    --gRunning;
}

bool DbOperation::Running() {
    return gRunning > 0;
}

bool RefuseWhileOperationRuns(const QString& title) {
    if (!DbOperation::Running()) return false;
    ui::MsgBox(QStringLiteral("系统正在计算或处理数据，请等该操作结束后再使用本功能！"), ui::vbExclamation,
               title);
    return true;
}

#pragma once

// What the user is told when another workstation changed or deleted a record since it was read: the texts
// the two-workstation tests expect, written out here once.
#include <QString>

namespace testsupport {

inline const QString kChangedOnSave =
    QStringLiteral("该记录在您打开之后已被修改，您的修改没有保存。\r\n\r\n是否重新读取该记录？");
inline const QString kGoneOnSave = QStringLiteral("该记录已被删除，您的修改没有保存。请刷新。");
inline const QString kGoneOnOpen = QStringLiteral("该记录已被删除，请刷新。");
inline const QString kChangedNotDeleted =
    QStringLiteral("该记录已被修改，没有删除。请刷新后再确认。");

}  // namespace testsupport

#include "shell/modPublic.h"

#include <QCoreApplication>
#include <QDir>
#include <cmath>

#include "shell/modPub.h"
#include "ui/MsgBox.h"

std::shared_ptr<ado::Connection> gConn;
QString gConnString;
QString gDBPath;
QString gDBPassword;
QString gUserName;
int32_t gUserRight = 0;
QString gRestName;
float gWorkHours = 0;
QString gCompanyName;
QString gCompanyAddress;
QString gDoubleCrLf;
int16_t gMonthDays = 0;
int16_t gShowAdminUser = 0;
int16_t gPortCom = 0;
int16_t gBaudRateIndex = 0;
std::vector<ItemRec> gDeptList;
std::vector<ItemRec> gRostCodeList;

namespace {
QString& AppPathOverride() {
    static QString p;
    return p;
}

// The INI value taken as a 16-bit integer; anything beyond that range is as far out as it gets.
int32_t AsInteger(double value) {
    if (std::isnan(value)) return 0;
    const double r = std::nearbyint(value);
    if (r < -32768.0 || r > 32767.0) return -1;
    return static_cast<int32_t>(r);
}
}  // namespace

void ResetGlobals() {
    gConn.reset();
    gConnString.clear();
    gDBPath.clear();
    gDBPassword.clear();
    gUserName.clear();
    gUserRight = 0;
    gRestName.clear();
    gWorkHours = 0;
    gCompanyName.clear();
    gCompanyAddress.clear();
    gDoubleCrLf.clear();
    gMonthDays = 0;
    gShowAdminUser = 0;
    gPortCom = 0;
    gBaudRateIndex = 0;
    gDeptList.clear();
    gRostCodeList.clear();
}

QString AppPath() {
    if (!AppPathOverride().isEmpty()) return AppPathOverride();
    return QCoreApplication::applicationDirPath();
}

void SetAppPath(const QString& path) { AppPathOverride() = path; }

QString IniFilePath() { return QDir(AppPath()).filePath(QStringLiteral("File/ZUZA.ini")); }

int16_t ClampPortCom(double value) {
    const int32_t v = AsInteger(value);
    return static_cast<int16_t>(v < 0 || v > 3 ? 0 : v);
}

int16_t ClampBaudRateIndex(double value) {
    const int32_t v = AsInteger(value);
    return static_cast<int16_t>(v < 0 || v > 4 ? 0 : v);
}

bool ReadCommSettings() {
    const QString file = IniFilePath();
    if (!FileExists(file)) {
        ui::MsgBox(QStringLiteral("应用程序配置文件") + QDir::toNativeSeparators(file) +
                       QStringLiteral("不存在，系统要退出"),
                   ui::vbExclamation | ui::vbOKOnly, QStringLiteral("结束提示"));
        return false;
    }
    gPortCom = ClampPortCom(ReadIniNumber(QStringLiteral("QUELVIXSET"), QStringLiteral("PORTCOM"), file));
    gBaudRateIndex =
        ClampBaudRateIndex(ReadIniNumber(QStringLiteral("QUELVIXSET"), QStringLiteral("BAUDRATEINDEX"), file));
    return true;
}

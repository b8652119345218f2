#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <csignal>

#include "shell/modMain.h"
#include "ui/Application.h"
#include "ui/MsgBox.h"
#include "utils/MessageHook.h"

int main(int argc, char** argv) {
    // A write beyond the file-size limit then fails with EFBIG and is told like a full disk, instead of
    // killing the program half-way through a save.
    std::signal(SIGXFSZ, SIG_IGN);
    // A second start by the same user from the same program folder ends at once, without a word.
    if (!AcquireInstanceLock(DefaultInstanceLockPath(RunningProgramFolder()))) return 0;

    ui::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("考勤"));
    // Windows come and go during start-up (splash, login); only EndApplication ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QTranslator qtbase;
    if (qtbase.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtbase);
    ui::SetDefaultTitle(QStringLiteral("考勤"));
    halvune::SetMessageHook([](const QString& text) { ui::MsgBox(text, ui::vbCritical | ui::vbOKOnly); });

    Main();
    return QApplication::exec();
}

#include <gtest/gtest.h>

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "support/TransactionWatch.h"
#include "ui/Application.h"

// In a build for the sanitizers: what they report inside the system's libraries is theirs, not ours.
// Fontconfig keeps its font sets until the program ends and never frees them.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}
#endif
// Qt's libraries, and glib which runs their event loops, are not built for the thread sanitizer: it cannot
// see their own locks, so what they allocate, copy and free on their threads looks unordered to it. Their
// calls into the C library are left out, and nothing else: the program's own code is checked, its handlers
// too, which Qt calls through templates compiled into the program (a canary in tests/threadcheck plants a
// race there, which must be reported). The planted races run on this harness, so under these settings.
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libQt6Core.so.6\n"
           "called_from_lib:libQt6Gui.so.6\n"
           "called_from_lib:libQt6Widgets.so.6\n"
           "called_from_lib:libglib-2.0.so.0\n";
}
// Tests start other programs (a workbook's check, the program itself) from a test program that already runs
// threads; the child only runs the other program.
extern "C" const char* __tsan_default_options() {
    return "die_after_fork=0";
}
#endif

int main(int argc, char** argv) {
    // Tests never open a real window; the offscreen platform is forced unless the caller chose another.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's own application object: an exception out of a handler is told, as in the program.
    ui::Application app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QTranslator qtbase;
    if (qtbase.load(QLocale(QLocale::Chinese, QLocale::China), "qtbase", "_",
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtbase);
    testsupport::InstallTransactionWatch();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

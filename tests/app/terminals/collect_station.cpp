// A second workstation for the collection tests: collects one terminal into a shared database from its own
// program folder, in a process of its own, as another computer on the network would.
// Usage: collect_station FOLDER DATABASE KEY LIBRARY ADDRESS PORT SPEED
// Prints each terminal's result line; exits 0 when the run succeeded, 1 when not, 2 on bad arguments.
#include <QApplication>
#include <cstdio>
#include <vector>

#include "ado/Connection.h"
#include "shell/modPublic.h"
#include "terminals/SwipeCollector.h"
#include "terminals/modQuelvix.h"

namespace {

struct PrintedMessages : CollectView {
    void Message(const QString& prompt, int, const QString& title) override {
        std::fprintf(stderr, "message: %s: %s\n", title.toUtf8().constData(), prompt.toUtf8().constData());
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 8) {
        std::fprintf(stderr, "usage: collect_station FOLDER DATABASE KEY LIBRARY ADDRESS PORT SPEED\n");
        return 2;
    }
    SetAppPath(args[1]);
    Quelvix::SetLibraryFile(args[4]);
    try {
        ado::Connection conn;
        conn.Open(args[2], args[3]);
        PrintedMessages view;
        SwipeCollector collector(conn, QStringLiteral("station"), &view);
        std::vector<QString> results;
        const bool ok = collector.CollectFromTerminals(
            {CollectTerminal{args[5], QStringLiteral("另一台"), static_cast<int16_t>(args[6].toInt()),
                             static_cast<int16_t>(args[7].toInt())}},
            &results);
        for (const QString& r : results) std::printf("%s\n", r.toUtf8().constData());
        return ok ? 0 : 1;
    } catch (const ado::Error& e) {
        std::fprintf(stderr, "database: %s\n", e.Description.toUtf8().constData());
        return 1;
    }
}

/*
 * Shows a frameless splash window centred on the primary screen, with the logo from the program's
 * File folder when that bitmap loads. StartTimer arms a one-shot 500 ms timer. On timeout the
 * window hides itself and runs StartApplication.
 */
#include "shell/frmSplash.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include "shell/modMain.h"
#include "shell/modPublic.h"
#include "ui/Controls.h"
#include "ui/Guard.h"
#include "ui_frmSplash.h"

frmSplash::frmSplash(QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), ui(std::make_unique<Ui::frmSplash>()) {
    ui->setupUi(this);
    ui::SetBackColor(this, ui::kLightGrey);
    const QPixmap logo(QDir(AppPath()).filePath(QStringLiteral("File/KQBG.bmp")));
    if (!logo.isNull()) ui->imgLogo->setPixmap(logo);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(500);
    ui::Connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->availableGeometry();
        // For example, an available area 1920 wide at x 0 and a window 400 wide give x = (1920 -
        // 400) / 2 = 760.
        move(s.x() + (s.width() - width()) / 2, s.y() + (s.height() - height()) / 2);
    }
}

frmSplash::~frmSplash() = default;

void frmSplash::StartTimer() {
    Timer1->start();
}

void frmSplash::Timer1Timer() {
    // The timer is stopped before the start-up runs, so no second timeout can start it again while
    // its dialogs are open.
    Timer1->stop();
    hide();
    StartApplication();
}

#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <QStringList>
#include <string>

#include "Simulator.h"
#include "ado/Connection.h"
#include "shell/modPublic.h"
#include "support/MsgBoxRecorder.h"
#include "support/TerminalFolder.h"
#include "support/TestFolder.h"
#include "terminals/TerminalLink.h"
#include "terminals/modQuelvix.h"

// Each test: the terminal tests' program folder (testsupport::TerminalFolderTest).
class TermTest : public testsupport::TerminalFolderTest {
protected:
    termsim::TerminalState State(int com, std::size_t index) { return Line(com).Terminal(index); }

    // COM1 to COM4 at a speed no command uses (1200 baud): a command that opens a port leaves its line at
    // its own speed, so Opened() tells afterwards whether any port was opened at all.
    void MarkLines() {
        for (int com = 1; com <= 4; ++com) {
            const int fd = ::open(Line(com).DevicePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            ASSERT_GE(fd, 0);
            termios tio{};
            ASSERT_EQ(::tcgetattr(fd, &tio), 0);
            ::cfsetispeed(&tio, B1200);
            ::cfsetospeed(&tio, B1200);
            ASSERT_EQ(::tcsetattr(fd, TCSANOW, &tio), 0);
            ::close(fd);
            ASSERT_EQ(Line(com).LineBaud(), 1200);
        }
    }
    QStringList Opened() {
        TerminalLink::WaitIdle();
        QStringList out;
        for (int com = 1; com <= 4; ++com)
            if (Line(com).LineBaud() != 1200) out << QStringLiteral("COM%1").arg(com);
        return out;
    }

    // The prompts of the recorded boxes, in order.
    QStringList Prompts() const {
        QStringList out;
        for (const auto& c : boxes.Calls()) out << c.prompt;
        return out;
    }
};

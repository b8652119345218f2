#pragma once

#include <gtest/gtest.h>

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
#include "terminals/modQuelvix.h"

// Each test: the terminal tests' program folder (testsupport::TerminalFolderTest).
class TermTest : public testsupport::TerminalFolderTest {
protected:
    termsim::TerminalState State(int com, std::size_t index) { return Line(com).Terminal(index); }

    // The prompts of the recorded boxes, in order.
    QStringList Prompts() const {
        QStringList out;
        for (const auto& c : boxes.Calls()) out << c.prompt;
        return out;
    }
};

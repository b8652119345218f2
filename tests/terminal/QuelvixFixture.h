#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Frame.h"
#include "Quelvix.h"
#include "Simulator.h"
#include "support/TestFolder.h"

// Each test: its own program folder whose File/COM1 leads to its own simulated line with terminal 1.
class QuelvixTest : public ::testing::Test {
protected:
    void SetUp() override {
        termsim::TerminalState t;
        t.address = 1;
        terminal = sim.AddTerminal(t);
        root = folder.Root().toStdString();
        ASSERT_FALSE(sim.LinkAs(root, 1).empty());
        QuelvixSetProgramFolder(root.c_str());
    }
    void TearDown() override {
        CloseComm();
        QuelvixSetProgramFolder(nullptr);
    }

    void Open(uint8_t address = 1) {
        ASSERT_EQ(OpenComm(0, 0), 0);
        SetPosAddress(address);
    }

    std::vector<std::string> Requests() const {
        std::vector<std::string> out;
        for (const auto& e : sim.Exchanges()) out.push_back(e.request);
        return out;
    }

    // A complete frame from its body (address, code and data), checksummed by the simulator's own code.
    static std::string Frame(const std::string& body) {
        return "~" + body + termsim::ChecksumDigits(body) + "\r";
    }

    testsupport::TempProgramFolder folder;
    termsim::Simulator sim;
    std::size_t terminal = 0;
    std::string root;
};

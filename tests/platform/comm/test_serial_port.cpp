/*
 * Tests the serial port against a pseudo-terminal: its slave plays the device and its master, held
 * by Line, is the far end of the cable. The fixture opens a fresh line and then opens and
 * configures the port at 9600 before each test, so tests send at the master and read through the
 * port, or the other way round. Other tests cover how a port number becomes a device path, that an
 * open is exclusive, how a device held by another program is told apart from a missing one,
 * refusing a plain file, and a hang-up.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>

#include "comm/SerialPort.h"
#include "support/Child.h"
#include "support/TestFolder.h"

namespace {

// The master side of a fresh pseudo-terminal; its slave plays the serial device.
class Line {
public:
    Line() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        // grantpt and unlockpt must both succeed before the slave can be opened by name; on any
        // failure device_ stays empty, which the tests check before opening.
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
        char name[128];
        if (::ptsname_r(master_, name, sizeof name) == 0) device_ = name;
    }
    ~Line() { CloseMaster(); }
    const std::string& Device() const { return device_; }
    void Send(const std::string& s) { ASSERT_EQ(::write(master_, s.data(), s.size()), ssize_t(s.size())); }
    // Loops until n bytes came, or read gives 0 or an error, so the result can be shorter than n.
    std::string Receive(std::size_t n) {
        std::string s(n, '\0');
        std::size_t got = 0;
        while (got < n) {
            const ssize_t r = ::read(master_, s.data() + got, n - got);
            if (r <= 0) break;
            got += static_cast<std::size_t>(r);
        }
        s.resize(got);
        return s;
    }
    // Setting -1 keeps the destructor from closing the descriptor a second time; closing the
    // master hangs up the slave side, which HangUpIsAnError relies on.
    void CloseMaster() {
        if (master_ >= 0) ::close(master_);
        master_ = -1;
    }

private:
    int master_ = -1;
    std::string device_;
};

class SerialPortTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(line.Device().empty());
        ASSERT_TRUE(port.Open(line.Device()));
        ASSERT_TRUE(port.Configure(9600));
    }
    Line line;
    comm::SerialPort port;
};

// A link under File/COMn wins even when it dangles, as COM2 shows; without one the number maps to
// /dev/ttyS with one less, so COM3 is ttyS2. The folder is reset at the end so later tests see no
// links.
TEST(SerialPortPath, ProgramFolderLinkElseStandardDevice) {
    testsupport::TempProgramFolder folder;
    const std::string root = folder.Root().toStdString();
    comm::SetProgramFolder(root);
    ASSERT_EQ(::symlink("/dev/null", (root + "/File/COM1").c_str()), 0);
    ASSERT_EQ(::symlink((root + "/gone").c_str(), (root + "/File/COM2").c_str()), 0);  // dangling
    EXPECT_EQ(comm::PortDevicePath(1), root + "/File/COM1");
    EXPECT_EQ(comm::PortDevicePath(2), root + "/File/COM2");
    EXPECT_EQ(comm::PortDevicePath(3), "/dev/ttyS2");
    EXPECT_EQ(comm::PortDevicePath(4), "/dev/ttyS3");
    comm::SetProgramFolder("");
}

// The fixture's port holds the line, so a second open fails; once it is closed the second port
// holds it, and the first is then refused.
TEST_F(SerialPortTest, OpenIsExclusiveUntilClosed) {
    comm::SerialPort second;
    EXPECT_FALSE(second.Open(line.Device()));
    port.Close();
    EXPECT_TRUE(second.Open(line.Device()));
    EXPECT_FALSE(port.Open(line.Device()));
}

// A device another program holds (its exclusive open and its lock, as a collection holds its port) is
// refused as held elsewhere; a missing device, or one refused for another reason, is not. Once the other
// program lets go the device opens.
TEST(SerialPortHeld, AnotherProgramsHoldIsToldApartFromAMissingDevice) {
    Line line;
    ASSERT_FALSE(line.Device().empty());
    comm::SerialPort port;
    {
        testsupport::PortHeld other(QString::fromStdString(line.Device()));
        ASSERT_TRUE(other.Held());
        EXPECT_FALSE(port.Open(line.Device()));
        EXPECT_TRUE(port.HeldElsewhere());
        other.Release();
        EXPECT_TRUE(port.Open(line.Device()));
        EXPECT_FALSE(port.HeldElsewhere());
        port.Close();
    }
    testsupport::TempProgramFolder folder;
    const std::string missing = folder.Root().toStdString() + "/no-such-device";
    ASSERT_EQ(::symlink(missing.c_str(), (folder.Root().toStdString() + "/File/COM1").c_str()), 0);
    // Both the missing path and a link to it fail without being called held elsewhere.
    for (const std::string& device : {missing, folder.Root().toStdString() + "/File/COM1"}) {
        EXPECT_FALSE(port.Open(device)) << device;
        EXPECT_FALSE(port.HeldElsewhere()) << device;
    }
    // A refusal does not outlive the next open.
    {
        testsupport::PortHeld other(QString::fromStdString(line.Device()));
        ASSERT_TRUE(other.Held());
        EXPECT_FALSE(port.Open(line.Device()));
        ASSERT_TRUE(port.HeldElsewhere());
    }
    // The held-elsewhere flag from the last refusal is cleared by this failed open of a missing
    // device.
    EXPECT_FALSE(port.Open(missing));
    EXPECT_FALSE(port.HeldElsewhere());
}

TEST_F(SerialPortTest, ConfiguresRawEightBitsAtTheSpeed) {
    ASSERT_TRUE(port.Configure(57600));
    termios tio;
    ASSERT_EQ(::tcgetattr(port.Fd(), &tio), 0);
    EXPECT_EQ(::cfgetospeed(&tio), speed_t(B57600));
    EXPECT_EQ(tio.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u);
    // Carriage returns and binary bytes pass unchanged both ways.
    const std::string bytes = std::string("~\r\n\x00\xff\x11\x13", 7);
    line.Send(bytes);
    char buf[7];
    EXPECT_EQ(port.Read(buf, 7), 7);
    EXPECT_EQ(std::string(buf, 7), bytes);
    ASSERT_TRUE(port.Write(bytes.data(), bytes.size()));
    EXPECT_EQ(line.Receive(7), bytes);
}

TEST(SerialPortConfigure, RefusesWhatIsNoTerminal) {
    testsupport::TempProgramFolder folder;
    const std::string file = folder.Root().toStdString() + "/plain";
    std::ofstream(file) << "x";
    comm::SerialPort port;
    ASSERT_TRUE(port.Open(file));
    EXPECT_FALSE(port.Configure(9600));
}

TEST_F(SerialPortTest, DiscardDropsWaitingInput) {
    line.Send("stale");
    char c;
    // Wait until the bytes reached the device before dropping them.
    ASSERT_EQ(port.Read(&c, 1), 1);
    port.Discard();
    line.Send("X");
    ASSERT_EQ(port.Read(&c, 1), 1);
    EXPECT_EQ(c, 'X');
}

TEST_F(SerialPortTest, ReadReturnsWhatCameWithinTheTimeOut) {
    line.Send("abc");
    char buf[5];
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port.Read(buf, 5), 3);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    EXPECT_GE(ms, 1040);  // 10 ms a byte + 1000 ms
    EXPECT_LT(ms, 5000);
    EXPECT_EQ(std::string(buf, 3), "abc");
}

TEST_F(SerialPortTest, HangUpIsAnError) {
    // With the master gone the port sees a hang-up: Read reports -1 rather than a short count, and
    // Write fails.
    line.CloseMaster();
    char buf[4];
    EXPECT_EQ(port.Read(buf, 4), -1);
    EXPECT_FALSE(port.Write("abcd", 4));
}

}  // namespace

// SPDX-License-Identifier: MIT
// The hardware backends' register sequences, over stand-ins for the system
// calls (direct_io.h, ppdev_io.h): there is no parallel port to test on.
#include <gtest/gtest.h>

#include <linux/parport.h>
#include <linux/ppdev.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cable.h"
#include "core_test_bench.h"
#include "port_direct.h"
#include "port_ppdev.h"
#include "serial_programming.h"

namespace flix {

namespace {

// --- direct -----------------------------------------------------------------

// What the fake port holds, kept by the test beyond the backend's life.
struct DirectState {
  // What answers at the ECR's address (402H above the port): nothing, the
  // control register (a port that decodes ten address bits), or an ECR.
  enum class Ecr { None, Mirror, Present } ecr = Ecr::None;
  uint8_t data = 0xFF;
  uint8_t control = 0x2C;  // direction bit 5 set, as a BIOS may leave it
  uint8_t ecrValue = 0x75;  // ECP mode (011), FIFO empty
  std::string owners;       // /proc/ioports
  std::vector<std::string> log;
};

class FakeDirectIo : public DirectIo {
 public:
  explicit FakeDirectIo(DirectState& state) : s_(state) {}
  int Permit(uint16_t from, uint16_t count, bool on) override {
    s_.log.push_back(Hex("permit", from) + " " + std::to_string(count) + (on ? " on" : " off"));
    return 0;
  }
  uint8_t In(uint16_t address) override {
    switch (address) {
      case 0x378: return s_.data;
      case 0x379: return 0x7F;
      case 0x37A: return s_.control;
      case 0x77A:
        if (s_.ecr == DirectState::Ecr::Mirror) return s_.control;
        return s_.ecr == DirectState::Ecr::Present ? s_.ecrValue : 0xFF;
      default: return 0xFF;
    }
  }
  void Out(uint8_t value, uint16_t address) override {
    s_.log.push_back(Hex("out", address) + " " + Hex("", value).substr(1));
    if (address == 0x378) s_.data = value;
    if (address == 0x37A || (address == 0x77A && s_.ecr == DirectState::Ecr::Mirror)) {
      s_.control = value;
    }
    // The FIFO bits read back as they are: empty, not full.
    if (address == 0x77A && s_.ecr == DirectState::Ecr::Present) {
      s_.ecrValue = static_cast<uint8_t>((value & 0xFC) | 0x01);
    }
  }
  std::string IoPortOwners() override { return s_.owners; }

 private:
  static std::string Hex(const char* what, unsigned value) {
    char text[32];
    std::snprintf(text, sizeof text, "%s %X", what, value);
    return text;
  }
  DirectState& s_;
};

TEST(DirectPort, DirectionBitStaysClearAndAnEcpPortRunsInStandardMode) {
  struct Case {
    const char* name;
    DirectState::Ecr ecr;
    uint8_t control;       // at the start; bit 5 set
    uint8_t ecrDuringRun;  // as read back; 0 where there is no ECR
  };
  const Case cases[] = {
      {"standard port", DirectState::Ecr::None, 0x2C, 0},
      // Control bit 0 set makes the mirrored control register read like an
      // idle ECR; only toggling AUTOFD tells them apart.
      {"ten-bit decoding", DirectState::Ecr::Mirror, 0x2D, 0},
      {"ECP port", DirectState::Ecr::Present, 0x2C, 0x35},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DirectState state;
    state.ecr = c.ecr;
    state.control = c.control;
    {
      PortOpening opening = OpenDirectPort(1, std::make_unique<FakeDirectIo>(state));
      ASSERT_TRUE(opening.port) << opening.error;
      EXPECT_EQ(opening.lpt, 1);
      EXPECT_EQ(state.control, c.control & ~0x20) << "direction bit left set, or others changed";
      if (c.ecr == DirectState::Ecr::Present) {
        EXPECT_EQ(state.ecrValue, c.ecrDuringRun);
      }
      // Whatever the core writes, the direction bit stays clear.
      opening.port->WriteRegister(0x37A, 0xFF);
      EXPECT_EQ(state.control, 0xDF);
      opening.port->WriteRegister(0x378, 0x55);
      EXPECT_EQ(state.data, 0x55);
    }
    // The ECR gets its own mode back, and the ports are given up.
    if (c.ecr == DirectState::Ecr::Present) {
      EXPECT_EQ(state.ecrValue, 0x75);
    }
    for (const std::string& entry : state.log) {
      if (c.ecr != DirectState::Ecr::Present) {
        EXPECT_NE(entry.substr(0, 7), "out 77A") << "wrote where there is no ECR";
      }
    }
    ASSERT_GE(state.log.size(), 2u);
    EXPECT_EQ(state.log.back(), "permit 378 3 off");
    EXPECT_EQ(state.log[state.log.size() - 2], "permit 77A 1 off");
  }
}

TEST(DirectPort, PortTheKernelsDriverHoldsIsLeftToIt) {
  struct Case {
    std::string owners;
    bool refused;
  };
  const Case cases[] = {
      {"0000-001f : dma1\n  0378-037a : parport0\n  0778-077a : parport0\n", true},
      {"  0278-027a : parport1\n", false},
      {"  0378-037a : ISA parallel\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.owners);
    DirectState state;
    state.owners = c.owners;
    PortOpening opening = OpenDirectPort(1, std::make_unique<FakeDirectIo>(state));
    EXPECT_EQ(!opening.port, c.refused);
    if (c.refused) {
      EXPECT_EQ(opening.error,
                "Cannot use I/O ports 0x378-0x37A: the kernel's parport0 driver holds them; use "
                "it with SPI_PORT=ppdev:/dev/parport0 (or unload lp, ppdev and parport_pc)");
      EXPECT_TRUE(state.log.empty()) << "touched the port";
    }
  }
}

// --- ppdev ------------------------------------------------------------------

struct PpdevState {
  bool busy = false;  // another program holds the port: PPCLAIM sleeps
  // The request that fails with EIO, and on which of its calls (from 1).
  unsigned long failing = 0;
  int failingCall = 0;
  std::map<unsigned long, int> calls;  // of every request
  uint8_t data = 0xFF;
  uint8_t control = 0x0C;
  std::vector<uint8_t> dataWrites;
  std::vector<uint8_t> controlWrites;
  bool released = false;
  bool closed = false;
};

class FakePpdevIo : public PpdevIo {
 public:
  explicit FakePpdevIo(PpdevState& state) : s_(state) {}
  int Open(const std::string&) override { return 7; }
  int Control(int, unsigned long request, void* argument) override {
    auto* byte = static_cast<unsigned char*>(argument);
    const int call = ++s_.calls[request];
    if (request == s_.failing && call == s_.failingCall) {
      errno = EIO;
      return -1;
    }
    switch (request) {
      case PPCLAIM:
        if (!s_.busy) return 0;
        pause();  // until a signal, as the driver sleeps
        errno = EINTR;
        return -1;
      case PPRELEASE: s_.released = true; return 0;
      case PPRDATA: *byte = s_.data; return 0;
      case PPWDATA: s_.data = *byte; s_.dataWrites.push_back(*byte); return 0;
      case PPRSTATUS: *byte = 0x7F; return 0;
      case PPRCONTROL: *byte = s_.control; return 0;
      case PPWCONTROL: s_.control = *byte; s_.controlWrites.push_back(*byte); return 0;
      default: errno = ENOTTY; return -1;
    }
  }
  void Close(int) override { s_.closed = true; }

 private:
  PpdevState& s_;
};

TEST(PpdevPort, PortAnotherProgramHoldsIsReportedWithoutWaitingOn) {
  PpdevState state;
  state.busy = true;
  struct sigaction before {};
  sigaction(SIGALRM, nullptr, &before);
  PortOpening opening = OpenPpdevPort("/dev/parport0", 1, std::make_unique<FakePpdevIo>(state),
                                      std::chrono::milliseconds(100));
  EXPECT_FALSE(opening.port);
  EXPECT_EQ(opening.error,
            "Cannot claim /dev/parport0: another program holds the port (still busy after "
            "100 ms); end it and try again");
  EXPECT_TRUE(state.closed);
  // The alarm that woke the claim is gone again.
  struct sigaction after {};
  sigaction(SIGALRM, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
  itimerval timer{};
  getitimer(ITIMER_REAL, &timer);
  EXPECT_EQ(timer.it_value.tv_sec + timer.it_value.tv_usec, 0);
}

TEST(PpdevPort, FreePortIsClaimedAndGivenBack) {
  PpdevState state;
  {
    PortOpening opening = OpenPpdevPort("/dev/parport0", 2, std::make_unique<FakePpdevIo>(state));
    ASSERT_TRUE(opening.port) << opening.error;
    EXPECT_EQ(opening.lpt, 2);
    opening.port->WriteRegister(0x27A, 0xFF);  // the direction bit never goes out
    EXPECT_EQ(state.controlWrites, std::vector<uint8_t>{0xDF});
    EXPECT_EQ(opening.port->Fault(), "");
  }
  EXPECT_TRUE(state.released);
  EXPECT_TRUE(state.closed);
}

class PpdevFailureTest : public ::testing::TestWithParam<CoreCase> {};
INSTANTIATE_TEST_SUITE_P(FrontEnds, PpdevFailureTest, ::testing::ValuesIn(kFrontEndCases),
                         CaseName);

TEST_P(PpdevFailureTest, FailingRequestEndsTheRunWithTheChipReleased) {
  struct Case {
    unsigned long request;
    const char* name;
    int call;  // the failing call; all fall into the first instruction
  };
  const Case cases[] = {
      {PPWDATA, "PPWDATA", 6}, {PPRDATA, "PPRDATA", 8}, {PPRSTATUS, "PPRSTATUS", 3},
      {PPWCONTROL, "PPWCONTROL", 2}, {PPRCONTROL, "PPRCONTROL", 1},
  };
  const uint8_t resetBit = Wiring(CableLine::RESET).mask;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PpdevState state;
    state.failing = c.request;
    state.failingCall = c.call;
    PortOpening opening = OpenPpdevPort("/dev/parport0", 1, std::make_unique<FakePpdevIo>(state));
    ASSERT_TRUE(opening.port) << opening.error;
    CoreSettings s(*GetParam().frontEnd, *GetParam().chip);
    std::vector<std::string> boxes;
    s.messageBox = [&](OwnerWindow, const char* text, const char* caption, MessageIcon) {
      boxes.push_back(std::string(text) + "|" + (caption ? caption : "<default>"));
    };
    s.milsec = 0;  // the windowed front end then does not wait
    char* consoleText = nullptr;
    std::size_t consoleLength = 0;
    s.console = open_memstream(&consoleText, &consoleLength);
    s.port = std::move(opening.port);
    ASSERT_EQ(SetLPT(s, 1), 0);

    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ChipErase(s, nullptr), 1);
    std::string err = ::testing::internal::GetCapturedStderr();
    std::fclose(s.console);
    std::string console(consoleText, consoleLength);
    std::free(consoleText);

    const std::string message =
        std::string("I/O on /dev/parport0 failed (") + c.name + "): Input/output error";
    if (GetParam().CommandLine()) {
      EXPECT_EQ(err, message + "\n");
      EXPECT_EQ(console, "");  // no "Auto Erase ok."
    } else {
      EXPECT_EQ(boxes, std::vector<std::string>{message + "|Port error"});
    }
    // No instruction after the one that failed, and the chip let go.
    EXPECT_LE(state.calls[PPRSTATUS], 24);
    ASSERT_FALSE(state.dataWrites.empty());
    EXPECT_TRUE(state.dataWrites.back() & resetBit) << "chip still held";
  }
}

}  // namespace

}  // namespace flix

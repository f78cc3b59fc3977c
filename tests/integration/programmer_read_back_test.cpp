// SPDX-License-Identifier: MIT
// dp53 and dp8252 with the options that read the chip back: v (verify
// after the write), f (data polling) and r (the chip into a new HEX file),
// on the simulated chip with the faults they are there to catch.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "intel_hex.h"
#include "programmer_e2e.h"

namespace {

using namespace flix::e2e;
namespace fs = std::filesystem;

// Addresses shown in place, each followed by four backspaces.
std::string Shown(const std::vector<unsigned>& addresses) {
  std::string shown;
  char field[8];
  for (unsigned address : addresses) {
    std::snprintf(field, sizeof field, "%04X", address);
    shown += field + std::string(4, '\b');
  }
  return shown;
}

std::vector<unsigned> Upto(unsigned end) {
  std::vector<unsigned> addresses(end);
  for (unsigned i = 0; i < end; ++i) addresses[i] = i;
  return addresses;
}

class ReadBackRun : public ProgrammerRun {
 protected:
  void SetUp() override {
    blink = kit::test::ReadFile(kit::test::SourceDir() / "examples/blink.hex");
    ASSERT_FALSE(blink.empty());
    dir.Write("blink.hex", blink);
    for (const auto& record : kit::test::ParseIntelHex(blink)) {
      if (record.type != 0) continue;
      for (std::size_t i = 0; i < record.data.size(); ++i) {
        blinkAddresses.push_back(record.address + static_cast<unsigned>(i));
      }
    }
  }
  // What a run of blink.hex prints up to the end of its write.
  std::string Written(const Program& p) const {
    return Banner437(p) + "Auto Erase ok.\nPrograming at address... " + Shown(blinkAddresses) +
           "\nPrograming ok..\n";
  }
  std::string BlinkImage(const Program& p) const {
    auto image = kit::test::IntelHexImage(blink, p.flashSize);
    return std::string(image.begin(), image.end());
  }
  // The instructions of the trace, without RESET's changes.
  std::vector<std::string> Instructions() const {
    std::vector<std::string> instructions;
    for (const std::string& event : TraceEvents()) {
      if (event.size() > 8) instructions.push_back(event);
    }
    return instructions;
  }

  std::string blink;
  std::vector<unsigned> blinkAddresses;
};

// The verify reads each address written, in order, after the last write and
// before the lock bits; data polling leaves the image as the fixed waits do.
TEST_F(ReadBackRun, HealthyChipVerifiesWithAndWithoutDataPolling) {
  for (const Program* p : kPrograms) {
    for (const char* options : {"-v", "-vf", "-VFs"}) {
      SCOPED_TRACE(std::string(p->name) + " " + options);
      fs::remove(dir.Path("chip.bin"));
      const bool lock = std::string(options).find('s') != std::string::npos;
      ProcessResult r = Run(*p, {"blink.hex", options});
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.out, Written(*p) + "Verify ok\n" + (lock ? "Lock bit ok\n" : "") +
                           "Run Program.\a\n");
      EXPECT_EQ(dir.Read("chip.bin"), BlinkImage(*p));
      EXPECT_EQ(dir.Read("chip.bin.lock"), lock ? "LB1 LB2 LB3\n" : "none\n");

      // After the write run (the last write, or its last poll), one read of
      // each address, answered with its code; then the lock bits.
      std::vector<std::string> instructions = Instructions();
      if (lock) {
        ASSERT_GE(instructions.size(), 2u);
        EXPECT_TRUE(instructions.end()[-2].starts_with("AC 53 00"));
        EXPECT_TRUE(instructions.end()[-1].starts_with("AC 07 00"));
        instructions.resize(instructions.size() - 2);
      }
      const std::string image = BlinkImage(*p);
      std::vector<std::string> expected;
      for (unsigned address : blinkAddresses) {
        char event[32];
        std::snprintf(event, sizeof event, "01 %02X 00 FF 01 %02X", address,
                      static_cast<unsigned>(static_cast<uint8_t>(image[address])));
        expected.push_back(event);
      }
      ASSERT_GT(instructions.size(), expected.size());
      const auto verify = instructions.end() - static_cast<std::ptrdiff_t>(expected.size());
      EXPECT_EQ(std::vector<std::string>(verify, instructions.end()), expected);
      EXPECT_TRUE(verify[-1].starts_with("02 4C 22") || verify[-1] == "01 4C 00 FF 01 22")
          << verify[-1];
    }
  }
}

// A worn cell takes the write and echoes well: only the read-back sees it.
// The run then stops with the chip released, before the lock bits. Data
// polling waits in vain for a bit 7 that the cell cannot clear, and gives
// up; a bit 7 that is set anyway satisfies it, and the verify finds the cell.
TEST_F(ReadBackRun, WornCellFailsTheVerifyBeforeTheLockBits) {
  for (const Program* p : kPrograms) {
    SCOPED_TRACE(p->name);
    fs::remove(dir.Path("chip.bin"));
    ProcessResult unverified = Run(*p, {"blink.hex", "-s"}, {{"SPI_SIM_FAULT", "stuck:30"}});
    EXPECT_EQ(unverified.status, 0) << "the described run does not notice";
    const std::map<std::string, std::string> outcomes = {
        {"-vs stuck:30", Written(*p) + "Verify error at 0030H: wrote 75H, read FFH\n"},
        {"-vfs stuck:31", Written(*p) + "Verify error at 0031H: wrote 81H, read FFH\n"},
        {"-vfs stuck:30", Banner437(*p) + "Auto Erase ok.\nPrograming at address... " +
                              Shown({0, 1, 2}) + "Programing error\a"},
    };
    for (const auto& [run, out] : outcomes) {
      SCOPED_TRACE(run);
      fs::remove(dir.Path("chip.bin"));
      const std::string options = run.substr(0, run.find(' '));
      ProcessResult r =
          Run(*p, {"blink.hex", options}, {{"SPI_SIM_FAULT", run.substr(run.find(' ') + 1)}});
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.out, out);
      for (const std::string& instruction : Instructions()) {
        EXPECT_FALSE(instruction.starts_with("AC 07")) << "lock bits written";
      }
      EXPECT_EQ(TraceEvents().back(), "RELEASE");
      EXPECT_EQ(dir.Read("chip.bin.lock"), "none\n");
    }
  }
}

// A chip whose write cycle lasts 6 ms is not ready after the fixed 4 ms at
// delay 1: the next instruction goes unanswered, every other byte is lost,
// and the second lost echo ends the run. Polling waits for it.
TEST_F(ReadBackRun, SlowChipNeedsDataPolling) {
  const std::map<std::string, std::string> slow = {{"SPI_SIM_FAULT", "slow:6000"}};
  ProcessResult fixed = Run(kDp53, {"blink.hex"}, slow);
  EXPECT_EQ(fixed.status, 1);
  EXPECT_EQ(fixed.out, Banner437(kDp53) + "Auto Erase ok.\nPrograming at address... " +
                           Shown({0, 1, 2}) + "Programing error\a");
  for (const char* options : {"-f", "-vf"}) {
    SCOPED_TRACE(options);
    fs::remove(dir.Path("chip.bin"));
    ProcessResult r = Run(kDp53, {"blink.hex", options}, slow);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, Written(kDp53) + (options[2] ? "Verify ok\n" : "") + "Run Program.\a\n");
    EXPECT_EQ(dir.Read("chip.bin"), BlinkImage(kDp53));
  }
}

// With data polling a 0FFH is not written after the erase, so a file of one
// 0FFH sends nothing a missing chip could spoil but Programming Enable's
// echo, which is tolerated; the read-back's echo is the second mismatch.
TEST_F(ReadBackRun, MissingChipIsCaughtByTheVerify) {
  dir.Write("ff.hex", ":01000000FF00\r\n:00000001FF\r\n");
  const std::string written =
      Banner437(kDp53) + "Auto Erase ok.\nPrograming at address... " + Shown({0}) +
      "\nPrograming ok..\n";
  const std::map<std::string, std::string> absent = {{"SPI_SIM_FAULT", "absent"}};
  ProcessResult fooled = Run(kDp53, {"ff.hex", "-f"}, absent);
  EXPECT_EQ(fooled.status, 0);
  EXPECT_EQ(fooled.out, written + "Run Program.\a\n");
  ProcessResult caught = Run(kDp53, {"ff.hex", "-vf"}, absent);
  EXPECT_EQ(caught.status, 1);
  EXPECT_EQ(caught.out, written + "Programing error\a");
  EXPECT_EQ(TraceEvents().back(), "RELEASE");
}

// Option r writes the whole flash up to its erased tail as Intel HEX into a
// new file that srec_cat and the programmers read back to the same bytes;
// the chip is only read.
TEST_F(ReadBackRun, ReadWritesTheChipIntoANewHexFile) {
  struct Case {
    const Program* p;
    std::vector<std::string> options;
    std::map<std::string, std::string> env;
  };
  const Case cases[] = {
      {&kDp53, {"-r"}, {}},
      {&kDp8252, {"-rb3"}, {{"SPI_SIM_LPT", "2"}}},
  };
  const std::size_t length = 1000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.p->name);
    for (const char* name : {"out.hex", "out.bin", "again.bin", "again.bin.lock"}) {
      fs::remove(dir.Path(name));
    }
    std::string image(c.p->flashSize, '\xFF');
    for (std::size_t i = 0; i < length; ++i) image[i] = static_cast<char>(i * 29 + 5);
    image[500] = '\xFF';  // kept: only the tail is left out
    dir.Write("chip.bin", image);
    dir.Write("chip.bin.lock", "none\n");
    std::vector<std::string> args{"out.hex"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    ProcessResult r = Run(*c.p, args, c.env);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, Banner437(*c.p) + "Reading at address... " + Shown(Upto(c.p->flashSize)) +
                         "\nRead ok.., 1000 bytes to out.hex\n");
    EXPECT_EQ(dir.Read("chip.bin"), image);
    const std::vector<std::string> instructions = Instructions();
    ASSERT_EQ(instructions.size(), 1 + c.p->flashSize);
    EXPECT_TRUE(instructions[0].starts_with("AC 53 00"));
    for (std::size_t i = 1; i < instructions.size(); ++i) {
      if ((std::stoul(instructions[i].substr(0, 2), nullptr, 16) & 3) != 1) {
        ADD_FAILURE() << "not a read: " << instructions[i];
        break;
      }
    }

    const std::string text = dir.Read("out.hex");
    EXPECT_TRUE(text.starts_with("\r\n:10000000"));
    EXPECT_TRUE(text.ends_with("\r\n:00000001FF\r\n"));
    auto parsed = kit::test::IntelHexImage(text, c.p->flashSize);
    EXPECT_EQ(std::string(parsed.begin(), parsed.end()), image);
    ASSERT_EQ(kit::test::RunProgram(kit::test::FindOnPath("srec_cat"),
                                    {dir.Path("out.hex"), "-intel", "-o", dir.Path("out.bin"), "-binary"})
                  .status,
              0);
    EXPECT_EQ(dir.Read("out.bin"), image.substr(0, length));
    // The programmer's own loader: the file programs a fresh chip alike.
    std::map<std::string, std::string> again = c.env;
    again["SPI_PORT"] = "sim:again.bin";
    ProcessResult programmed = Run(*c.p, args, again);
    EXPECT_EQ(programmed.status, 1) << "out.hex exists now";
    ProcessResult copy = Run(*c.p, {"out.hex", c.options[0] == "-r" ? "-v" : "-vb"}, again);
    EXPECT_EQ(copy.status, 0) << copy.out;
    EXPECT_EQ(dir.Read("again.bin"), image);
  }
}

// The documented value: 00H at every address once lock bit 2 is programmed.
TEST_F(ReadBackRun, ReadOfALockedChip) {
  dir.Write("chip.bin", std::string(kDp53.flashSize, '\x12'));
  dir.Write("chip.bin.lock", "LB1 LB2 LB3\n");
  ProcessResult r = Run(kDp53, {"out.hex", "-r"}, {{"SPI_SIM_TRACE", ""}});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.ends_with("\nRead ok.., 12288 bytes to out.hex\n"));
  auto parsed = kit::test::IntelHexImage(dir.Read("out.hex"), kDp53.flashSize);
  EXPECT_EQ(parsed, std::vector<uint8_t>(kDp53.flashSize, 0x00));
}

// Nothing is touched and nothing is written: a file that exists (which
// is never overwritten), a folder that takes no file, or options a read
// has no use for stop the run before the port is opened. A read that
// fails leaves no file behind, whole or half.
TEST_F(ReadBackRun, ReadsThatCannotBeDoneLeaveEverythingAsItWas) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    std::string out;  // after the banner, when there is one
    std::string err;
    bool banner = false;
  };
  const std::string conflict =
      "Option r reads the chip into a new file: it does not go with s, v or f\n";
  const Case cases[] = {
      {"existing file", {"blink.hex", "-r"}, {}, "",
       "Cannot write blink.hex: File exists (a read never overwrites a file)\n"},
      {"missing folder", {"nodir/out.hex", "-r"}, {}, "",
       "Cannot write nodir/out.hex: No such file or directory\n"},
      {"with s", {"out.hex", "-r", "-s"}, {}, "", conflict},
      {"with v", {"out.hex", "-vr"}, {}, "", conflict},
      {"with f", {"out.hex", "-rf"}, {}, "", conflict},
      {"no chip", {"out.hex", "-r"}, {{"SPI_SIM_FAULT", "absent"}},
       "Reading at address... Programing error\a", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PatternImage(kDp53);
    std::map<std::string, std::string> env = c.env;
    env["SPI_SIM_TRACE"] = "";
    const auto before = Snapshot();
    ProcessResult r = Run(kDp53, c.args, env);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, (c.banner ? Banner437(kDp53) : "") + c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(Snapshot(), before);
  }

  // Standard output closed under it: the read stops, and no file appears.
  const std::string bash = kit::test::FindOnPath("bash");
  ASSERT_FALSE(bash.empty());
  const auto before = Snapshot();
  ProcessResult r = kit::test::RunProgram(
      bash,
      {"-c", "\"$0\" out.hex -r | head -c 1 > /dev/null; exit ${PIPESTATUS[0]}",
       kit::test::BuiltProgram("dp53")},
      Options({{"SPI_SIM_REALTIME", "1"}, {"SPI_SIM_TRACE", ""}}));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "Interrupted by signal 13 (Broken pipe): the chip may be partly programmed; "
            "program it again\n");
  EXPECT_EQ(Snapshot(), before);
}

}  // namespace

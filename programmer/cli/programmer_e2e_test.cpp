// Runs the built dp53 and dp8252 as processes on the simulated chip.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Program {
  const char* binary;
  const char* name;       // DP53
  std::size_t flashSize;
  const char* product;    // banner line 2
  const char* chipLine;   // banner line 3
  const char* flashEnd;   // 2FFFH
};
const Program kDp53{DP53_BINARY, "DP53", 12288, "  FLIX53                     Vresion1.0   ",
                    "  Program for AT89S53        on LPT port  ", "2FFFH"};
const Program kDp8252{DP8252_BINARY, "DP8252", 8192, "  FLIX8252                   Vresion1.0   ",
                      "  Program for AT89S8252      on LPT port  ", "1FFFH"};
const Program* const kPrograms[] = {&kDp53, &kDp8252};

const std::string kTwoRecords = ":0100000055AA\r\n:00000001FF\r\n";

std::string Banner437(const Program& p) {
  auto rule = [](char left, char right) {
    return std::string(1, left) + std::string(42, '\xCD') + right + " \n";
  };
  auto line = [](const std::string& content) { return "\xBA" + content + "\xBA \n"; };
  return "\n" + rule('\xC9', '\xBB') + line(p.product) + line(p.chipLine) +
         line("  Copyright (C) the KORAX kit developers  ") + line(std::string(42, ' ')) +
         line("  korax-kit.invalid [write flash memory]  ") + rule('\xC8', '\xBC') + "\n";
}

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

class ProgrammerRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("dp-e2e-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string Path(const std::string& name) const { return (dir / name).string(); }
  void WriteFile(const std::string& name, const std::string& content) const {
    std::ofstream(Path(name), std::ios::binary) << content;
  }
  std::string ReadFile(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // An image holding a pattern, so that any change shows.
  std::string PatternImage(const Program& p) const {
    std::string image(p.flashSize, '\0');
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i * 13 + 1);
    WriteFile("chip.bin", image);
    return image;
  }
  // The trace without times.
  std::vector<std::string> TraceEvents() const {
    std::vector<std::string> events;
    std::ifstream in(Path("trace.txt"));
    for (std::string line; std::getline(in, line);) events.push_back(line.substr(line.find(' ') + 1));
    return events;
  }

  // Runs the program in the test's directory with the simulated chip on
  // chip.bin, tracing to trace.txt, unless `env` says otherwise.
  Result Run(const Program& p, std::vector<std::string> args,
             std::map<std::string, std::string> env = {}, int interruptAfterMs = -1) {
    env.try_emplace("SPI_PORT", "sim:chip.bin");
    env.try_emplace("SPI_SIM_TRACE", "trace.txt");
    env.try_emplace("LC_ALL", "C");
    pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir.c_str()) != 0) _exit(126);
      int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(out, 1);
      dup2(err, 2);
      for (const char* name : {"SPI_PORT", "SPI_SIM_TRACE", "SPI_SIM_FAULT", "SPI_SIM_LPT",
                               "SPI_SIM_REALTIME", "LANG", "LC_CTYPE"}) {
        unsetenv(name);
      }
      for (const auto& [name, value] : env) {
        if (!value.empty()) setenv(name.c_str(), value.c_str(), 1);
      }
      std::vector<char*> argv{const_cast<char*>(p.binary)};
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(p.binary, argv.data());
      _exit(127);
    }
    if (interruptAfterMs >= 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(interruptAfterMs));
      kill(pid, SIGINT);
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    Result result;
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    result.out = ReadFile("stdout.txt");
    result.err = ReadFile("stderr.txt");
    return result;
  }

  fs::path dir;
};

TEST_F(ProgrammerRun, TwoRecordRunWithAndWithoutLockBits) {
  const std::vector<std::string> write = {
      "HOLD", "RELEASE", "HOLD", "AC 53 00 FF AC 53", "AC 04 00 FF AC 04", "RELEASE",
      "HOLD", "RELEASE", "HOLD", "AC 53 00 FF AC 53", "02 00 55 FF 02 00"};
  for (const Program* p : kPrograms) {
    for (bool lock : {false, true}) {
      SCOPED_TRACE(std::string(p->name) + (lock ? " -s" : ""));
      fs::remove(Path("chip.bin"));
      WriteFile("two.hex", kTwoRecords);
      std::vector<std::string> args{"two.hex"};
      if (lock) args.push_back("-s");
      Result r = Run(*p, args);
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.out, Banner437(*p) + "Auto Erase ok.\nPrograming at address... 0000\b\b\b\b\n"
                           "Programing ok..\n" + (lock ? "Lock bit ok\n" : "") +
                           "Run Program.\a\n");
      std::vector<std::string> expected = write;
      if (lock) {
        for (const char* e : {"RELEASE", "HOLD", "AC 53 00 FF AC 53", "AC 07 00 FF AC 07"}) {
          expected.push_back(e);
        }
      }
      expected.push_back("RELEASE");
      EXPECT_EQ(TraceEvents(), expected);
      std::string image = ReadFile("chip.bin");
      ASSERT_EQ(image.size(), p->flashSize);
      EXPECT_EQ(image[0], '\x55');
      EXPECT_EQ(image.find_first_not_of('\xFF', 1), std::string::npos);
      EXPECT_EQ(ReadFile("chip.bin.lock"), lock ? "LB1 LB2 LB3\n" : "none\n");
    }
  }
}

TEST_F(ProgrammerRun, FileWrittenBySrecCatProgramsTheWholeFlash) {
  for (const Program* p : kPrograms) {
    SCOPED_TRACE(p->name);
    std::string code(p->flashSize, '\0');
    for (std::size_t i = 0; i < code.size(); ++i) code[i] = static_cast<char>((i * 37) ^ (i >> 7));
    WriteFile("code.bin", code);
    std::string command = "srec_cat '" + Path("code.bin") + "' -binary -o '" + Path("code.hex") +
                          "' -intel -output_block_size=16";
    ASSERT_EQ(std::system(command.c_str()), 0);
    ASSERT_EQ(ReadFile("code.hex").substr(0, 15), ":020000040000FA");
    fs::remove(Path("chip.bin"));
    Result r = Run(*p, {"code.hex", "-9"}, {{"SPI_SIM_TRACE", ""}});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(ReadFile("chip.bin"), code);
  }
}

TEST_F(ProgrammerRun, FailuresLeaveTheImageUntouched) {
  struct Failure {
    const char* name;
    std::string file;  // "" for none written
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    bool banner;
    std::string out;   // after the banner; "%END%" stands for the flash's last address
  };
  const std::vector<Failure> failures = {
      {"unknown option", ":00000001FF\r\n", {"f.hex", "-x"}, {}, false, "Unknow Parameter\n"},
      {"digit 0", ":00000001FF\r\n", {"f.hex", "-a0"}, {}, false, "Unknow Parameter\n"},
      {"missing file", "", {"missing.hex"}, {}, true, "\nCan not openfile\n"},
      {"option as file name", "", {"-a"}, {}, true, "\nCan not openfile\n"},
      {"empty file", std::string(), {"f.hex"}, {}, true, "\nMemory not enough\n"},
      {"no record start", "0123456789:00000001FF\r\n", {"f.hex"}, {}, true,
       "File not Hex format\n"},
      {"checksum", ":0100000055AA\r\n:0100010055AB\r\n:00000001FF\r\n", {"f.hex"}, {}, true,
       "Data in HEX file error\n"},
      {"over-long record",
       ":65000000" + std::string(202, '0') + "9B\r\n:00000001FF\r\n", {"f.hex"}, {}, true,
       "File not Hex format\n"},
      {"beyond the flash", ":01400000AA15\r\n:00000001FF\r\n", {"f.hex"}, {}, true,
       "Record at address 4000H lies beyond the flash memory (0000H-%END%)\n"},
      {"no chip", ":0100000055AA\r\n:00000001FF\r\n", {"f.hex"}, {{"SPI_SIM_FAULT", "absent"}},
       true, "Auto Erase ok.\nPrograming at address... Programing error\a"},
      {"cable on the other port", ":0100000055AA\r\n:00000001FF\r\n", {"f.hex", "-b"}, {}, true,
       "Auto Erase ok.\nPrograming at address... Programing error\a"},
  };
  for (const Program* p : kPrograms) {
    for (const Failure& f : failures) {
      SCOPED_TRACE(std::string(p->name) + ": " + f.name);
      fs::remove(Path("f.hex"));
      fs::remove(Path("trace.txt"));
      if (std::string(f.name) != "missing file" && std::string(f.name) != "option as file name") {
        WriteFile("f.hex", f.file);
      }
      std::string image = PatternImage(*p);
      Result r = Run(*p, f.args, f.env);
      std::string out = f.out;
      if (auto at = out.find("%END%"); at != std::string::npos) out.replace(at, 5, p->flashEnd);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, (f.banner ? Banner437(*p) : "") + out);
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(ReadFile("chip.bin"), image);
      if (std::string(f.name).find("chip") == std::string::npos &&
          std::string(f.name).find("port") == std::string::npos) {
        for (const std::string& event : TraceEvents()) {
          EXPECT_TRUE(event == "HOLD" || event == "RELEASE") << "instruction sent: " << event;
        }
      }
    }
  }
}

TEST_F(ProgrammerRun, PortThatCannotBeOpened) {
  struct Case {
    std::map<std::string, std::string> env;
    const char* mentions;
  };
  const Case cases[] = {
      {{{"SPI_PORT", "ppdev:/nonexistent/parport7"}}, "/nonexistent/parport7"},
      {{{"SPI_PORT", "sim:/nonexistent/dir/chip.bin"}}, "/nonexistent/dir/chip.bin"},
      {{{"SPI_PORT", "parallel"}}, "SPI_PORT=parallel"},
      {{{"SPI_SIM_FAULT", "sometimes"}}, "SPI_SIM_FAULT=sometimes"},
  };
  WriteFile("two.hex", kTwoRecords);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mentions);
    Result r = Run(kDp53, {"two.hex"}, c.env);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  // The image of the other chip has the wrong size and stays as it was.
  std::string image = PatternImage(kDp8252);
  Result r = Run(kDp53, {"two.hex"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("8192"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFile("chip.bin"), image);
}

TEST_F(ProgrammerRun, SecondPortWithTheCableOnIt) {
  WriteFile("two.hex", kTwoRecords);
  Result r = Run(kDp8252, {"two.hex", "-a9b"}, {{"SPI_SIM_LPT", "2"}});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(ReadFile("chip.bin")[0], '\x55');
  // On LPT1 the same cable reaches no chip.
  Result wrong = Run(kDp8252, {"two.hex", "-b", "-a"}, {{"SPI_SIM_LPT", "2"}});
  EXPECT_EQ(wrong.status, 1);
  EXPECT_TRUE(TraceEvents().empty());
}

TEST_F(ProgrammerRun, HelpText) {
  for (const Program* p : kPrograms) {
    Result r = Run(*p, {});
    std::string exe = std::string(p->name) + ".EXE";
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Help Program\n\n" + exe +
                         " [filename.hex] -[a,b,1-9,s]\n\nfilename.rom : Intel Hex Format\n"
                         "a   : LPT1\nb   : LPT2\n1-9 : delay time\ns   : Lock 3 bit\nExamples\n"
                         "C:" + exe + " rs232.hex \n\n"
                         "Comment : Program default as LPT1 and delay = 1\n");
    EXPECT_FALSE(fs::exists(Path("chip.bin"))) << "the port was opened";
  }
}

TEST_F(ProgrammerRun, BannerInUnicodeOnAUtf8Console) {
  WriteFile("two.hex", kTwoRecords);
  Result r = Run(kDp53, {"two.hex"}, {{"LC_ALL", "C.UTF-8"}});
  EXPECT_EQ(r.status, 0);
  std::string top = "\u2554";
  for (int i = 0; i < 42; ++i) top += "\u2550";
  top += "\u2557 \n";
  EXPECT_EQ(r.out.substr(0, 1 + top.size()), "\n" + top);
  EXPECT_NE(r.out.find("\u2551  Program for AT89S53        on LPT port  \u2551 \n"),
            std::string::npos);
}

TEST_F(ProgrammerRun, InterruptReleasesTheChipAndSavesTheImage) {
  // With real waits and delay 9 the blink example takes about 2.8 s: the
  // erase ends near 1.1 s, the writes run from 1.6 s on. Stop it at 2 s.
  Result r = Run(kDp53, {KIT_SOURCE_DIR "/examples/blink.hex", "-9"},
                 {{"SPI_SIM_REALTIME", "1"}}, 2000);
  EXPECT_EQ(r.status, 1);
  std::vector<std::string> events = TraceEvents();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back(), "RELEASE");
  long writes = std::count_if(events.begin(), events.end(), [](const std::string& e) {
    return e.size() > 2 && e[1] == '2';  // Write Code Byte: first byte x2
  });
  EXPECT_GT(writes, 0);
  EXPECT_LT(writes, 32);
  std::string image = ReadFile("chip.bin");
  ASSERT_EQ(image.size(), 12288u);
  EXPECT_EQ(image[0], '\x02');  // erased, then the first bytes written
}

}  // namespace

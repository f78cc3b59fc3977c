// SPDX-License-Identifier: MIT
// What the programmers' end-to-end tests share: the built dp53 and dp8252
// run as processes in a folder of their own, on the simulated chip.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"
#include "temp_dir.h"

namespace flix::e2e {

using kit::test::ProcessResult;

struct Program {
  const char* binary;     // dp53
  const char* name;       // DP53
  std::size_t flashSize;
  const char* product;    // banner line 2
  const char* chipLine;   // banner line 3
  const char* flashEnd;   // 2FFFH
};
inline const Program kDp53{"dp53", "DP53", 12288,
                           "  FLIX53                     Vresion1.0   ",
                           "  Program for AT89S53        on LPT port  ", "2FFFH"};
inline const Program kDp8252{"dp8252", "DP8252", 8192,
                             "  FLIX8252                   Vresion1.0   ",
                             "  Program for AT89S8252      on LPT port  ", "1FFFH"};
inline const Program* const kPrograms[] = {&kDp53, &kDp8252};

inline const std::string kTwoRecords = ":0100000055AA\r\n:00000001FF\r\n";

inline std::string Banner437(const Program& p) {
  auto rule = [](char left, char right) {
    return std::string(1, left) + std::string(42, '\xCD') + right + " \n";
  };
  auto line = [](const std::string& content) { return "\xBA" + content + "\xBA \n"; };
  return "\n" + rule('\xC9', '\xBB') + line(p.product) + line(p.chipLine) +
         line("  Copyright (C) the KORAX kit developers  ") + line(std::string(42, ' ')) +
         line("  korax-kit.invalid [write flash memory]  ") + rule('\xC8', '\xBC') + "\n";
}

class ProgrammerRun : public ::testing::Test {
 protected:
  // An image holding a pattern, so that any change shows.
  std::string PatternImage(const Program& p) const {
    std::string image(p.flashSize, '\0');
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i * 13 + 1);
    dir.Write("chip.bin", image);
    return image;
  }
  // The trace without times.
  std::vector<std::string> TraceEvents() const {
    std::vector<std::string> events;
    std::istringstream in(dir.Read("trace.txt"));
    for (std::string line; std::getline(in, line);) events.push_back(line.substr(line.find(' ') + 1));
    return events;
  }

  // The program in the test's folder with the simulated chip on chip.bin,
  // tracing to trace.txt, unless `env` says otherwise; an empty value
  // leaves the variable unset.
  kit::test::RunOptions Options(std::map<std::string, std::string> env) const {
    env.try_emplace("SPI_PORT", "sim:chip.bin");
    env.try_emplace("SPI_SIM_TRACE", "trace.txt");
    env.try_emplace("LC_ALL", "C");
    kit::test::RunOptions options;
    options.cwd = dir.path();
    options.unset = {"SPI_PORT", "SPI_SIM_TRACE", "SPI_SIM_FAULT", "SPI_SIM_LPT",
                     "SPI_SIM_REALTIME", "LANG", "LC_CTYPE"};
    for (const auto& [name, value] : env) {
      if (!value.empty()) options.env[name] = value;
    }
    return options;
  }
  ProcessResult Run(const Program& p, const std::vector<std::string>& args,
                    std::map<std::string, std::string> env = {}) const {
    return kit::test::RunProgram(kit::test::BuiltProgram(p.binary), args, Options(std::move(env)));
  }

  // Whether RunUnprivileged can drop root's privileges (or need not).
  static bool CanRunUnprivileged() {
    return geteuid() != 0 || !kit::test::FindOnPath("setpriv").empty();
  }
  // Runs the program as a user without privileges, for which file
  // permissions hold: root passes them all. Under root the program runs as
  // nobody (setpriv), from a copy nobody may run, in the test's folder,
  // which nobody then owns with everything in it.
  ProcessResult RunUnprivileged(const Program& p, const std::vector<std::string>& args,
                                std::map<std::string, std::string> env = {}) const {
    if (geteuid() != 0) return Run(p, args, std::move(env));
    const std::filesystem::path copy = programs.path() / p.binary;
    std::filesystem::copy_file(kit::test::BuiltProgram(p.binary), copy,
                               std::filesystem::copy_options::overwrite_existing);
    chmod(programs.path().c_str(), 0755);
    chmod(copy.c_str(), 0755);
    EXPECT_EQ(lchown(dir.path().c_str(), kNobody, kNobody), 0);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
      EXPECT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
    }
    std::vector<std::string> command{"--reuid=65534", "--regid=65534", "--clear-groups", "--",
                                     copy.string()};
    command.insert(command.end(), args.begin(), args.end());
    return kit::test::RunProgram(kit::test::FindOnPath("setpriv"), command,
                                 Options(std::move(env)));
  }
  // Runs the program under a file size limit of 2 KiB (4 KiB where sh is
  // bash): a file it writes is full from there on, as on a full disk.
  ProcessResult RunOnAFullDisk(const Program& p, const std::vector<std::string>& args,
                               std::map<std::string, std::string> env = {}) const {
    std::vector<std::string> command{"-c", "ulimit -f 4 && exec \"$0\" \"$@\"",
                                     kit::test::BuiltProgram(p.binary)};
    command.insert(command.end(), args.begin(), args.end());
    return kit::test::RunProgram("/bin/sh", command, Options(std::move(env)));
  }

  // Every entry below the test's folder with its kind, permissions and
  // contents: equal snapshots mean that nothing was created, changed or
  // removed.
  std::map<std::string, std::string> Snapshot() const {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
      const fs::file_status status = entry.symlink_status();
      std::string shown = std::to_string(static_cast<unsigned>(status.permissions())) + " ";
      if (fs::is_symlink(status)) {
        shown += "-> " + fs::read_symlink(entry.path()).string();
      } else if (fs::is_directory(status)) {
        shown += "folder";
      } else {
        shown += kit::test::ReadFile(entry.path());
      }
      entries[fs::relative(entry.path(), dir.path()).string()] = shown;
    }
    return entries;
  }

  // Waits up to 20 s for `ready`, looking every 5 ms.
  static bool WaitFor(const std::function<bool()>& ready) {
    for (int i = 0; i < 4000; ++i) {
      if (ready()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return ready();
  }

  static constexpr uid_t kNobody = 65534;
  kit::test::TempDir dir;
  kit::test::TempDir programs;  // copies of the programs for RunUnprivileged
};

}  // namespace flix::e2e

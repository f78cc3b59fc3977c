// SPDX-License-Identifier: MIT
// Running a built program of the kit as a user would: arguments, working
// folder, environment and standard input in; status, standard output and
// standard error out.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace kit::test {

// The path of a program built with the kit (`korax`, `dp53`, `gp53`, ...).
std::string BuiltProgram(const std::string& name);
// The top folder of the kit's sources (examples/, docs/, ...).
std::filesystem::path SourceDir();
// Whether a program is found on PATH (test peers such as as31 or srec_cat).
bool OnPath(const std::string& program);
// Where on PATH a program is, empty when it is not: RunProgram and
// ChildProcess take a path, they do not search.
std::string FindOnPath(const std::string& program);

struct RunOptions {
  std::filesystem::path cwd;                 // empty: the current folder
  std::map<std::string, std::string> env;    // set or override
  std::vector<std::string> unset;            // removed from the environment
  std::optional<std::string> input;          // standard input; none: /dev/null
  bool mergeStderr = false;                  // standard error into `out`
};

struct ProcessResult {
  int status = -1;  // exit status; -1 when ended by a signal
  int signal = 0;   // the signal that ended it, 0 when it exited
  std::string out;
  std::string err;
};

// A program started in the background; Wait collects it.
class ChildProcess {
 public:
  ChildProcess(const std::string& program, const std::vector<std::string>& args,
               const RunOptions& options = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  void Signal(int signal) const;
  // Whether standard output holds `text` yet (for waiting on a prompt).
  bool OutputContains(const std::string& text) const;
  ProcessResult Wait();

 private:
  TempDir scratch_;  // holds the captured streams
  pid_t pid_ = -1;
  bool mergeStderr_ = false;
  bool waited_ = false;
};

// Runs the program to its end.
ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const RunOptions& options = {});

}  // namespace kit::test

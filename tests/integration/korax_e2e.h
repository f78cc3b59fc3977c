// SPDX-License-Identifier: MIT
// What the assembler's end-to-end tests share: the built korax and its
// peers (as31, sdas8051, srec_cat, s51) run in a folder as a user runs
// them, and the example programs assembled there.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "korax_texts.h"
#include "process.h"
#include "temp_dir.h"

namespace korax::e2e {

inline const std::string& kBanner = kit::test::kKoraxBanner;

inline kit::test::RunOptions In(const kit::test::TempDir& dir) {
  kit::test::RunOptions options;
  options.cwd = dir.path();
  options.mergeStderr = true;
  return options;
}

// The built korax, run in `dir`; standard error is merged into `out`.
inline kit::test::ProcessResult RunBuiltKorax(const kit::test::TempDir& dir,
                                              const std::vector<std::string>& args) {
  return kit::test::RunProgram(kit::test::BuiltProgram("korax"), args, In(dir));
}

// A peer found on PATH, run in `dir`; standard error is merged into `out`.
// A peer that is missing ends with status 127.
inline kit::test::ProcessResult RunPeer(const kit::test::TempDir& dir, const std::string& peer,
                                        const std::vector<std::string>& args,
                                        kit::test::RunOptions options = {}) {
  options.cwd = dir.path();
  options.mergeStderr = true;
  std::string path = kit::test::FindOnPath(peer);
  return kit::test::RunProgram(path.empty() ? peer : path, args, options);
}

inline std::filesystem::path ExamplesDir() { return kit::test::SourceDir() / "examples"; }

// Copies examples/NAME.asm and the files it includes into `dir` and
// assembles it there with the built korax (with a listing), as a user would.
// Fails the test unless korax reports no errors and writes NAME.hex.
inline void AssembleExample(const kit::test::TempDir& dir, const std::string& name,
                            const std::vector<std::string>& includes = {}) {
  std::filesystem::copy_file(ExamplesDir() / (name + ".asm"), dir.path() / (name + ".asm"));
  for (const auto& file : includes) std::filesystem::copy_file(ExamplesDir() / file, dir.path() / file);
  kit::test::ProcessResult run = RunBuiltKorax(dir, {"-l", name});
  ASSERT_EQ(run.status, 0) << run.out;
  ASSERT_NE(run.out.find("No errors detected"), std::string::npos) << run.out;
  ASSERT_TRUE(dir.Exists(name + ".hex"));
}

}  // namespace korax::e2e

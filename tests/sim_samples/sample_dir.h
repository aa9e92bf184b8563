// A scratch directory for the sample EPROMs, removed at the end of the test, and sample-eproms
// run on it.
#pragma once

#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include <gtest/gtest.h>

#include "tests/harness/tmux_session.h"

namespace sample_test {

class SampleDir : public ::testing::Test {
 protected:
  explicit SampleDir(std::string prefix) : prefix_(std::move(prefix)) {}
  void SetUp() override {
    std::string templ = (std::filesystem::temp_directory_path() / (prefix_ + "-XXXXXX")).string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    dir_ = templ;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // sample-eproms with the arguments given (quoted as the shell wants them); its exit status.
  int Run(const std::string& args) const {
    const std::string cmd = "'" + harness::buildPath("sim/samples/sample-eproms") + "' " + args +
                            " >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::filesystem::path dir_;

 private:
  std::string prefix_;
};

}  // namespace sample_test

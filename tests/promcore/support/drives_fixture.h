// Drives C: and D: mapped onto fresh temporary directories, C: current; and a replaceable
// free-space answer for the core.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/promcore/support/core_fixture.h"

namespace promcore_test {

class DrivesFixture : public CoreFixture {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes a host file in the directory of drive C: (or D:) with exactly these bytes.
  void WriteFileC(const std::string& name, const std::vector<std::uint8_t>& bytes);
  std::string HostC(const std::string& name) const { return dirC_ + "/" + name; }
  std::string HostD(const std::string& name) const { return dirD_ + "/" + name; }
  // The free space the DOS service reports from now on: 1 KB clusters.
  void SetFreeKBytes(std::uint16_t kb);
  // The drive numbers the core asked for the free space of.
  std::vector<int> freeSpaceDrives_;

  std::string dirC_;
  std::string dirD_;

 private:
  std::string savedCwd_;
};

}  // namespace promcore_test

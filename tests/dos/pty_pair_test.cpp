#include "tests/harness/pty_pair.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

namespace {

std::string allBytes() {
  std::string s;
  for (int i = 0; i < 256; ++i) s.push_back(static_cast<char>(i));
  return s;
}

TEST(PtyPair, BytesPassBothWaysUnchanged) {
  harness::PtyPair pty;
  ASSERT_TRUE(pty.ok()) << pty.error();
  EXPECT_EQ(pty.error(), "");
  EXPECT_EQ(pty.slavePath().rfind("/dev/pts/", 0), 0u) << pty.slavePath();

  // Every byte value, CR, LF, XON/XOFF and Ctrl-C included, arrives as it was sent.
  const std::string bytes = allBytes();
  ASSERT_TRUE(pty.write(bytes));
  EXPECT_EQ(harness::readFor(pty.slaveFd(), bytes.size(), 2000), bytes);
  ASSERT_TRUE(harness::writeAll(pty.slaveFd(), bytes));
  EXPECT_EQ(pty.read(bytes.size(), 2000), bytes);

  // A program opening the slave by its path (as DOS_COM1 names it) is heard on the master.
  const int fd = ::open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(harness::writeAll(fd, "ATZ\r"));
  EXPECT_EQ(pty.read(4, 2000), "ATZ\r");
  ::close(fd);

  // Nothing sent: the read gives up after its time-out with what it has.
  EXPECT_EQ(pty.read(1, 50), "");
}

TEST(SocatPair, LinkedPtysCarryBytesAcross) {
  if (!harness::SocatPair::available()) GTEST_SKIP() << "socat is not installed";
  harness::SocatPair pair;
  ASSERT_TRUE(pair.ok()) << pair.error();
  EXPECT_NE(pair.pathA(), pair.pathB());
  const int a = ::open(pair.pathA().c_str(), O_RDWR | O_NOCTTY);
  const int b = ::open(pair.pathB().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  ASSERT_TRUE(harness::makeRaw(a));
  ASSERT_TRUE(harness::makeRaw(b));
  const std::string bytes = allBytes();
  ASSERT_TRUE(harness::writeAll(a, bytes));
  EXPECT_EQ(harness::readFor(b, bytes.size(), 3000), bytes);
  ASSERT_TRUE(harness::writeAll(b, "reply"));
  EXPECT_EQ(harness::readFor(a, 5, 3000), "reply");
  ::close(a);
  ::close(b);
}

}  // namespace

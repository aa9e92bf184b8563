// The marks of temporary files and their removal when a signal ends the program: which files
// the removal takes (the marked ones of this process, not the renamed, the cleared or those of
// a child), the files that the file layer marks itself, and the ending signals in a child
// process that is really ended by them.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dos/files.h"
#include "platform/dos/temporary_files.h"
#include "tests/dos/dos_fixture.h"

namespace {

using dos::TemporaryFileMark;

class TemporaryFilesTest : public dostest::DriveFixture {
 protected:
  std::string host(const std::string& rel) const { return root_ + "/" + rel; }

  // The host path of the temporary file of a rewrite of c/<name> now there, or "".
  std::string temporaryOf(const std::string& name) const {
    for (const auto& e : std::filesystem::directory_iterator(host("c")))
      if (e.path().filename().string().rfind(".~" + name + ".", 0) == 0) return e.path();
    return {};
  }

  // Runs the body in a child process and returns its wait status.
  template <typename Body>
  static int inChild(Body body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      body();
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
  }
};

TEST_F(TemporaryFilesTest, RemovesTheMarkedFilesOnly) {
  put("c/marked");
  put("c/cleared");
  put("c/unmarked");
  TemporaryFileMark marked, cleared;
  ASSERT_TRUE(marked.mark(host("c/marked")));
  ASSERT_TRUE(cleared.mark(host("c/cleared")));
  cleared.clear();
  EXPECT_TRUE(marked.marked());
  EXPECT_FALSE(cleared.marked());

  // Made through the file layer: a work file, a record file's work file, the temporary of a
  // rewrite; a plain file is no temporary.
  TemporaryFileMark workMark, recordMark;
  dos::File work, plain;
  ASSERT_EQ(work.createTemporary("C:\\WORK.$$$", workMark), 0);
  ASSERT_EQ(plain.create("C:\\PLAIN"), 0);
  dos::RecordFile records;
  records.assign("C:\\SOWRK.$$$");
  records.rewriteTemporary(recordMark, 128);
  ASSERT_EQ(dos::ioResult(), 0);
  put("c/DATA.KVM", "old");
  dos::AtomicFile rewrite;
  ASSERT_EQ(rewrite.open("C:\\DATA.KVM"), 0);
  ASSERT_EQ(rewrite.write("new", 3), 0);
  const std::string rewriteTemp = temporaryOf("DATA.KVM");
  ASSERT_FALSE(rewriteTemp.empty());

  dos::removeTemporaryFiles();
  EXPECT_FALSE(hostExists("c/marked"));
  EXPECT_TRUE(hostExists("c/cleared"));
  EXPECT_TRUE(hostExists("c/unmarked"));
  EXPECT_FALSE(hostExists("c/WORK.$$$"));
  EXPECT_FALSE(hostExists("c/SOWRK.$$$"));
  EXPECT_TRUE(hostExists("c/PLAIN"));
  EXPECT_FALSE(std::filesystem::exists(rewriteTemp));
  EXPECT_EQ(hostRead("c/DATA.KVM"), "old");
  records.close();
}

// Once a rewrite is committed or abandoned, its temporary's name is free: a file that gets it
// later is not the program's.
TEST_F(TemporaryFilesTest, ARewriteThatEndedLeavesItsNameAlone) {
  put("c/DATA.KVM", "old");
  dos::AtomicFile committed;
  ASSERT_EQ(committed.open("C:\\DATA.KVM"), 0);
  const std::string committedTemp = temporaryOf("DATA.KVM");
  ASSERT_EQ(committed.write("new", 3), 0);
  ASSERT_EQ(committed.commit(), 0);
  dos::AtomicFile abandoned;
  ASSERT_EQ(abandoned.open("C:\\OTHER.KVM"), 0);
  const std::string abandonedTemp = temporaryOf("OTHER.KVM");
  abandoned.abandon();
  ASSERT_FALSE(committedTemp.empty());
  ASSERT_FALSE(abandonedTemp.empty());
  ASSERT_FALSE(std::filesystem::exists(committedTemp));
  ASSERT_FALSE(std::filesystem::exists(abandonedTemp));
  std::ofstream(committedTemp) << "someone else's";
  std::ofstream(abandonedTemp) << "someone else's";
  dos::removeTemporaryFiles();
  EXPECT_EQ(hostRead("c/DATA.KVM"), "new");
  EXPECT_TRUE(std::filesystem::exists(committedTemp));
  EXPECT_TRUE(std::filesystem::exists(abandonedTemp));
}

TEST_F(TemporaryFilesTest, ARelativePathCountsFromWhereItWasMarked) {
  dir("c/here");
  dir("c/there");
  put("c/here/x");
  put("c/there/x");
  ASSERT_EQ(::chdir(host("c/here").c_str()), 0);
  TemporaryFileMark m;
  ASSERT_TRUE(m.mark("x"));
  ASSERT_EQ(::chdir(host("c/there").c_str()), 0);
  dos::removeTemporaryFiles();
  EXPECT_FALSE(hostExists("c/here/x"));
  EXPECT_TRUE(hostExists("c/there/x"));
}

TEST_F(TemporaryFilesTest, TheTableHasItsLimitAndPlacesComeBack) {
  std::vector<TemporaryFileMark> marks(dos::kTemporaryFileMarks);
  for (std::size_t i = 0; i < marks.size(); ++i)
    ASSERT_TRUE(marks[i].mark(host("c/f" + std::to_string(i)))) << i;
  TemporaryFileMark extra;
  EXPECT_FALSE(extra.mark(host("c/extra")));
  EXPECT_FALSE(extra.marked());
  marks[3].clear();
  EXPECT_TRUE(extra.mark(host("c/extra")));
  // A path that does not fit a place is not taken.
  TemporaryFileMark longer;
  marks[4].clear();
  EXPECT_FALSE(longer.mark("/" + std::string(PATH_MAX, 'x')));
  EXPECT_TRUE(longer.mark(host("c/short")));
}

TEST_F(TemporaryFilesTest, EndingSignalsRemoveTheMarkedFilesAndEndTheProgram) {
  for (int sig : dos::kEndingSignals) {
    SCOPED_TRACE(sig);
    put("c/work");
    put("c/kept");
    const int status = inChild([&] {
      dos::catchEndingSignals();
      TemporaryFileMark m;
      m.mark(host("c/work"));
      ::raise(sig);
      ::_exit(3);  // not ended
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_FALSE(hostExists("c/work"));
    EXPECT_TRUE(hostExists("c/kept"));
  }
}

TEST_F(TemporaryFilesTest, ASignalWhileTheFileIsMadeComesWhenItIsMarked) {
  const int status = inChild([&] {
    dos::catchEndingSignals();
    TemporaryFileMark m;
    dos::File f;
    {
      const dos::EndingSignalsHeld held;
      ::raise(SIGTERM);
      if (f.createTemporary("C:\\WORK.$$$", m) != 0) ::_exit(4);
      if (!m.marked()) ::_exit(5);
    }
    ::_exit(3);  // not ended
  });
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  EXPECT_FALSE(hostExists("c/WORK.$$$"));
}

TEST_F(TemporaryFilesTest, AnIgnoredSignalStaysIgnored) {
  put("c/work");
  const int status = inChild([&] {
    ::signal(SIGHUP, SIG_IGN);
    dos::catchEndingSignals();
    TemporaryFileMark m;
    m.mark(host("c/work"));
    ::raise(SIGHUP);
    ::_exit(0);
  });
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(hostExists("c/work"));
}

// A child between its fork and its exec has the parent's table and handlers: a signal that
// ends it leaves the parent's files alone.
TEST_F(TemporaryFilesTest, AChildLeavesItsParentsFilesAlone) {
  put("c/work");
  const int status = inChild([&] {
    dos::catchEndingSignals();
    TemporaryFileMark m;
    m.mark(host("c/work"));
    const pid_t child = ::fork();
    if (child == 0) {
      ::raise(SIGTERM);
      ::_exit(3);
    }
    int s = 0;
    ::waitpid(child, &s, 0);
    const bool childEnded = WIFSIGNALED(s) && WTERMSIG(s) == SIGTERM;
    struct stat st{};
    ::_exit(childEnded && ::stat(host("c/work").c_str(), &st) == 0 ? 0 : 6);
  });
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace

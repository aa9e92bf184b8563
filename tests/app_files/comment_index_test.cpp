#include "chanstore/comment_index.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/app_files/files_fixture.h"

namespace kmfiles {
namespace {

class CommentIndexTest : public FilesTest {
 protected:
  static Bytes prefix(const Bytes& b, std::size_t n) { return Bytes(b.begin(), b.begin() + long(n)); }
  // C:\DATA with the index `old`, whose temporary file cannot be created as a file (a
  // directory holds its name); the error box of the next rewrite is answered with Enter, and
  // `shown` set when it came, titled, with the temporary file's name.
  void tempFileBlocked(const std::string& old, bool& shown) {
    startApp();
    writeHost("DATA/COMMENTS.KV", old);
    std::filesystem::create_directory(host("DATA/COMMENTS.TMP"));
    hb->pushCall([this, &shown] {
      shown = hb->contains("The file comments file 'COMMENTS.TMP' could not be created.") &&
              hb->contains("Error");
    });
    hb->pushKey(kbEnter);
  }
};

TEST_F(CommentIndexTest, FreshDirectoryGetsAnEmptyIndexAndEntriesAreAppendedWithLineEndsInFront) {
  CommentIndex index("C:\\DATA");
  ASSERT_TRUE(index.hasIndex());
  EXPECT_EQ(index.indexPath(), "C:\\DATA\\COMMENTS.KV");
  EXPECT_EQ(index.tempPath(), "C:\\DATA\\COMMENTS.TMP");
  EXPECT_EQ(readHost("DATA/COMMENTS.KV"), "");
  index.append("BOAT.KVM", "Ship");
  index.append("BASE.KVM", "Home, sweet home");
  EXPECT_EQ(readHost("DATA/COMMENTS.KV"), "\r\nBOAT.KVM,Ship\r\nBASE.KVM,Home, sweet home");
  std::string comment;
  EXPECT_TRUE(index.lookup("BASE.KVM", comment));
  EXPECT_EQ(comment, "Home, sweet home");
}

TEST_F(CommentIndexTest, IndexInARootDirectory) {
  CommentIndex index("C:\\");
  EXPECT_EQ(index.indexPath(), "C:\\COMMENTS.KV");
  ASSERT_TRUE(index.hasIndex());
  index.append("ROOT.KVM", "At the root");
  EXPECT_EQ(readHost("COMMENTS.KV"), "\r\nROOT.KVM,At the root");
}

TEST_F(CommentIndexTest, LookupFindsEntriesRegardlessOfCase) {
  writeHost("DATA/COMMENTS.KV",
            "\r\nboat.kvm,Ship\r\n"
            "\r\n"
            "BASE.KVM,Home, sweet home\n"  // a bare LF ends a line too
            "DASH.KVM,-\r\n"
            "NONE.KVM,\r\n"
            "HALF.KVM\r\n"                 // no comma: not an entry
            "HALF.KVM,Second\r\n"
            "TWICE.KVM,First\r\n"
            "TWICE.KVM,Later\r\n"
            "LAST.KVM,No line end");
  CommentIndex index("C:\\DATA");
  const struct {
    const char* name;
    bool found;
    const char* comment;
  } cases[] = {
      {"BOAT.KVM", true, "Ship"},
      {"Boat.kvm", true, "Ship"},
      {"BASE.KVM", true, "Home, sweet home"},
      {"DASH.KVM", true, "-"},
      {"NONE.KVM", true, ""},
      {"HALF.KVM", true, "Second"},
      {"TWICE.KVM", true, "First"},
      {"LAST.KVM", true, "No line end"},
      {"BOAT", false, "untouched"},  // a name must be followed by the comma
      {"MISSING.KVM", false, "untouched"},
      {"", false, "untouched"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string comment = "untouched";
    EXPECT_EQ(index.lookup(c.name, comment), c.found);
    EXPECT_EQ(comment, c.comment);
  }
}

TEST_F(CommentIndexTest, LongLinesAreReadInPiecesButMatchOnlyAtTheirStart) {
  // A line written by other means: 140 characters of comment, and a line whose 133rd
  // character begins what looks like another entry.
  const std::string longComment(140, 'x');
  const std::string decoy = std::string(132, 'y') + "SHIP.KVM,Fake";
  writeHost("DATA/COMMENTS.KV", "\r\nLONG.KVM," + longComment + "\r\n" + decoy + "\r\nEND.KVM,End");
  CommentIndex index("C:\\DATA");

  std::string comment;
  ASSERT_TRUE(index.lookup("LONG.KVM", comment));
  EXPECT_EQ(comment, std::string(132 - 9, 'x'));  // the rest of the line's first piece
  EXPECT_FALSE(index.lookup("SHIP.KVM", comment));
  EXPECT_TRUE(index.lookup("END.KVM", comment));
  EXPECT_EQ(comment, "End");

  // A removal keeps long lines whole.
  index.remove("END.KVM");
  EXPECT_EQ(readHost("DATA/COMMENTS.KV"), "LONG.KVM," + longComment + "\r\n" + decoy + "\r\n");
  EXPECT_FALSE(index.lookup("SHIP.KVM", comment));
}

TEST_F(CommentIndexTest, ReadLineGivesPiecesOf132Characters) {
  writeHost("DATA/COMMENTS.KV", "\r\nA.KVM,a\r\n" + std::string(132, 'z') + "\r\n" +
                                    std::string(140, 'w'));
  CommentIndex index("C:\\DATA");
  // A lookup rewinds and stops behind the line it found.
  std::string comment;
  ASSERT_TRUE(index.lookup("A.KVM", comment));
  std::string piece;
  bool complete = false;
  // The entry's line was consumed; next comes the 132-character line, whose line end is
  // still unread after the piece, then the 140-character line in two pieces.
  ASSERT_TRUE(index.readLine(piece, complete));
  EXPECT_EQ(piece, std::string(132, 'z'));
  EXPECT_FALSE(complete);
  ASSERT_TRUE(index.readLine(piece, complete));
  EXPECT_EQ(piece, "");
  EXPECT_TRUE(complete);
  ASSERT_TRUE(index.readLine(piece, complete));
  EXPECT_EQ(piece, std::string(132, 'w'));
  ASSERT_TRUE(index.readLine(piece, complete));
  EXPECT_EQ(piece, std::string(8, 'w'));
  EXPECT_TRUE(complete);
  EXPECT_FALSE(index.readLine(piece, complete));
}

TEST_F(CommentIndexTest, RemoveRewritesWithoutTheNameAndWithoutEmptyLines) {
  writeHost("DATA/COMMENTS.KV",
            "\r\nBOAT.KVM,Ship\r\n\r\nbase.kvm,Home\r\nBASE.KVM,Home again\r\nWAVE.KVM,Sea");
  CommentIndex index("C:\\DATA");
  index.remove("BASE.KVM");
  EXPECT_EQ(readHost("DATA/COMMENTS.KV"), "BOAT.KVM,Ship\r\nWAVE.KVM,Sea\r\n");
  EXPECT_FALSE(std::filesystem::exists(host("DATA/COMMENTS.TMP")));
  std::string comment;
  EXPECT_FALSE(index.lookup("BASE.KVM", comment));
  EXPECT_TRUE(index.lookup("WAVE.KVM", comment));
  EXPECT_EQ(comment, "Sea");

  // The index is open again after the rewrite: a name with no line only drops empty lines,
  // and appending works.
  index.append("NEW.KVM", "Fresh");
  index.remove("ABSENT.KVM");
  EXPECT_EQ(readHost("DATA/COMMENTS.KV"), "BOAT.KVM,Ship\r\nWAVE.KVM,Sea\r\nNEW.KVM,Fresh\r\n");
  // An entry is replaced the way the file manager does it: removed, then listed afresh.
  index.remove("WAVE.KVM");
  index.append("WAVE.KVM", "Calm sea");
  EXPECT_TRUE(index.lookup("WAVE.KVM", comment));
  EXPECT_EQ(comment, "Calm sea");
}

TEST_F(CommentIndexTest, FailedRewriteLeavesTheOldIndexAndSaysSo) {
  const std::string old = "\r\nBOAT.KVM,Ship\r\nBASE.KVM,Home";
  bool shown = false;
  tempFileBlocked(old, shown);
  CommentIndex index("C:\\DATA");
  index.remove("BOAT.KVM");
  EXPECT_TRUE(shown);
  EXPECT_EQ(readHost("DATA/COMMENTS.KV"), old);
  std::string comment;
  EXPECT_TRUE(index.lookup("BOAT.KVM", comment));  // the stale line stays, the index works on
  EXPECT_EQ(comment, "Ship");
}

TEST_F(CommentIndexTest, RenameMovesTheCommentToTheNewName) {
  writeHost("DATA/COMMENTS.KV", "\r\ncopy.kvm,Spare, v2\r\nSPARE.KVM,Old spare\r\nBOAT.KVM,Ship");
  CommentIndex index("C:\\DATA");
  index.rename("COPY.KVM", "SPARE.KVM");
  EXPECT_EQ(readHost("DATA/COMMENTS.KV"), "BOAT.KVM,Ship\r\n\r\nSPARE.KVM,Spare, v2");
  std::string comment;
  EXPECT_FALSE(index.lookup("COPY.KVM", comment));
  EXPECT_TRUE(index.lookup("spare.kvm", comment));
  EXPECT_EQ(comment, "Spare, v2");

  // A name without a line leaves none behind under the new name.
  index.rename("NONE.KVM", "BOAT.KVM");
  EXPECT_EQ(readHost("DATA/COMMENTS.KV"), "SPARE.KVM,Spare, v2\r\n");
}

TEST_F(CommentIndexTest, FailedRenameLeavesTheIndexAsItWas) {
  const std::string old = "\r\nCOPY.KVM,Spare\r\nBOAT.KVM,Ship";
  bool shown = false;
  tempFileBlocked(old, shown);
  CommentIndex index("C:\\DATA");
  index.rename("COPY.KVM", "SPARE.KVM");
  EXPECT_TRUE(shown);
  EXPECT_EQ(readHost("DATA/COMMENTS.KV"), old);  // the comment is not doubled under the new name
}

TEST_F(CommentIndexTest, WithoutAnIndexLookupsFailAndNothingIsWritten) {
  CommentIndex index("C:\\NOWHERE");  // no such directory: neither open nor create works
  EXPECT_FALSE(index.hasIndex());
  std::string comment = "x";
  EXPECT_FALSE(index.lookup("BOAT.KVM", comment));
  EXPECT_EQ(comment, "(No file comment - no index file)");
  index.append("BOAT.KVM", "Ship");
  index.remove("BOAT.KVM");  // no box: no application runs here
  EXPECT_FALSE(std::filesystem::exists(host("NOWHERE")));
}

TEST_F(CommentIndexTest, ReadOnlyIndexIsNeitherUsedNorTruncated) {
  const std::string old = "\r\nBOAT.KVM,Ship";
  writeHost("DATA/COMMENTS.KV", old);
  makeReadOnly("DATA/COMMENTS.KV");
  CommentIndex index("C:\\DATA");
  EXPECT_FALSE(index.hasIndex());
  EXPECT_EQ(readHost("DATA/COMMENTS.KV"), old);
}

TEST_F(CommentIndexTest, AddFromFileReadsTheHeaderAndAppendsALine) {
  const struct {
    const char* name;
    Bytes file;
    const char* comment;
    bool appended;
  } cases[] = {
      {"BOAT.KVM", dataFile("Survey boat"), "Survey boat", true},
      {"SPACES.KVM", dataFile(std::string(40, ' ')), "-", true},
      {"NOCOMM.KVM", dataFile(""), "", true},
      {"FULL.KVM", dataFile(std::string(40, 'F')), "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", true},
      {"HEADER.KVM", prefix(dataFile("Only the header"), 42), "Only the header", true},
      {"SHORT.KVM", prefix(dataFile("Short"), 41), "-", false},
      {"MISSING.KVM", {}, "-", false},
  };
  for (const auto& c : cases) {
    if (std::string(c.name) != "MISSING.KVM") writeHost(std::string("DATA/") + c.name, c.file);
  }
  CommentIndex index("C:\\DATA");
  std::string expected;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string comment = "untouched";
    index.addFromFile(c.name, comment);
    EXPECT_EQ(comment, c.comment);
    if (c.appended) expected += std::string("\r\n") + c.name + "," + c.comment;
    EXPECT_EQ(readHost("DATA/COMMENTS.KV"), expected);
  }
}

TEST_F(CommentIndexTest, LineEndsInAHeaderCommentDoNotMakeLinesOfTheirOwn) {
  writeHost("DATA/ODD.KVM", dataFile("odd\r\nBOAT.KVM,Fake"));
  CommentIndex index("C:\\DATA");
  std::string comment;
  index.addFromFile("ODD.KVM", comment);
  EXPECT_EQ(readHost("DATA/COMMENTS.KV"), "\r\nODD.KVM,odd  BOAT.KVM,Fake");
  EXPECT_FALSE(index.lookup("BOAT.KVM", comment));
}

}  // namespace
}  // namespace kmfiles

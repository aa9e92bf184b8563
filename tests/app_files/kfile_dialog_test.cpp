#include "app/kfile_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "chanstore/comment_index.h"
#include "platform/tv/tv.h"
#include "tests/app_files/files_fixture.h"
#include "tests/support/headless_fixture.h"

namespace kmfiles {
namespace {

// The dialog lies at the desktop's top left, which is screen row 1: its list's lines begin at
// screen row 6, the text of a line (after the list's margin column) at column 4; the second
// line of the information pane is screen row 22.
constexpr int kListRow = 6;
constexpr int kListText = 4;
constexpr int kListWidth = 54;
constexpr int kPaneEntryRow = 22;

class KFileDialogTest : public FilesTest {
 protected:
  void SetUp() override {
    FilesTest::SetUp();
    startApp();
    writeHost("DATA/BOAT.KVM", dataFile("Survey boat"));
    writeHost("DATA/BASE.KVM", dataFile("Home base"));
    makeReadOnly("DATA/BASE.KVM");
    writeHost("DATA/ABCDEFGH.KVM", dataFile("Twelve"));
    writeHost("DATA/WAVE.KVM", dataFile("Waves"));
    writeHost("DATA/SHORT.KVM", Bytes(41, 'K'));  // shorter than a header
    writeHost("DATA/NOTES.TXT", dataFile("Not a channel file"));
    std::filesystem::create_directory(host("DATA/DIR.KVM"));
    writeHost("DATA/DIR.KVM/BOAT.KVM", dataFile("Inner boat"));
    index = std::make_unique<CommentIndex>("C:\\DATA");
    commentIndex = index.get();
  }
  void TearDown() override {
    if (dialog != nullptr) TObject::destroy(dialog);
    dialog = nullptr;
    index.reset();
    FilesTest::TearDown();
  }

  KFileDialog* open() {
    dialog = new KFileDialog("*.kvm", "C:\\DATA\\", "Load a Channel Data File", "~N~ame of File");
    TProgram::deskTop->insert(dialog);
    return dialog;
  }
  ushort runModal() {
    dialog = new KFileDialog("*.kvm", "C:\\DATA\\", "Load a Channel Data File", "~N~ame of File");
    return TProgram::deskTop->execView(dialog);
  }
  static std::string listLine(int n) {
    const std::string bytes = scr::screen().rowBytes(kListRow + n).substr(kListText, kListWidth);
    return scr::cp437ToUtf8(bytes.substr(0, bytes.find_last_not_of(' ') + 1));
  }
  std::vector<std::string> listedNames() const {
    std::vector<std::string> names;
    KFileCollection* c = dialog->fileList->fileCollection();
    for (ccIndex i = 0; c != nullptr && i < c->getCount(); ++i) names.push_back(c->entry(i)->name);
    return names;
  }
  std::string focusedName() const {
    KFileList* list = dialog->fileList;
    return list->fileCollection()->entry(list->focused)->name;
  }

  std::unique_ptr<CommentIndex> index;
  KFileDialog* dialog = nullptr;
};

TEST_F(KFileDialogTest, ListsTheChannelDataFilesSortedWithTheirComments) {
  open();
  EXPECT_EQ(listedNames(),
            (std::vector<std::string>{"ABCDEFGH.KVM", "BASE.KVM", "BOAT.KVM", "SHORT.KVM", "WAVE.KVM"}));
  // Marker for read-only files, names padded to 15 columns, then the comment.
  EXPECT_EQ(listLine(0), " ABCDEFGH.KVM   Twelve");
  EXPECT_EQ(listLine(1), "*BASE.KVM       Home base");
  EXPECT_EQ(listLine(2), " BOAT.KVM       Survey boat");
  EXPECT_EQ(listLine(3), " SHORT.KVM      -");
  EXPECT_EQ(listLine(4), " WAVE.KVM       Waves");
  EXPECT_EQ(listLine(5), "");
  // The list has the focus; its first entry is in the name line and the information pane.
  EXPECT_EQ(dialog->current, dialog->fileList);
  EXPECT_STREQ(dialog->fileName->data, "ABCDEFGH.KVM");
  EXPECT_NE(scr::screen().rowText(kPaneEntryRow).find("ABCDEFGH.KVM"), std::string::npos);
  // Every file with a readable header now has its line in the index (the short one does not).
  EXPECT_EQ(readHost("DATA/COMMENTS.KV"),
            "\r\nABCDEFGH.KVM,Twelve\r\nBASE.KVM,Home base\r\nBOAT.KVM,Survey boat\r\nWAVE.KVM,Waves");
}

TEST_F(KFileDialogTest, ListedCommentsComeFromTheIndexOnceItHasThem) {
  open();
  TObject::destroy(dialog);
  writeHost("DATA/BOAT.KVM", dataFile("Changed"));
  open();
  EXPECT_EQ(listLine(2), " BOAT.KVM       Survey boat");
  TObject::destroy(dialog);
  // Once its line is removed (as the file manager does when a comment changes), the header is
  // read again.
  index->remove("BOAT.KVM");
  open();
  EXPECT_EQ(listLine(2), " BOAT.KVM       Changed");
}

TEST_F(KFileDialogTest, LongIndexCommentsAreCutToTheEntry) {
  writeHost("DATA/COMMENTS.KV", "\r\nWAVE.KVM," + std::string(100, 'w'));
  index = std::make_unique<CommentIndex>("C:\\DATA");
  commentIndex = index.get();
  open();
  KFileCollection* c = dialog->fileList->fileCollection();
  EXPECT_STREQ(c->entry(4)->comment, std::string(39, 'w').c_str());
}

TEST_F(KFileDialogTest, EnterOpensTheFocusedFile) {
  hb->pushKey(kbDown);
  hb->pushKey(kbDown);
  hb->pushKey(kbEnter);
  EXPECT_EQ(runModal(), cmFileOpen);
  EXPECT_EQ(dialog->getFileName(), "BOAT.kvm");
  char rec[80];
  dialog->getData(rec);
  EXPECT_STREQ(rec, "BOAT.kvm");
}

TEST_F(KFileDialogTest, DoubleClickOpensTheClickedFile) {
  hb->pushDoubleClick(10, kListRow + 4);
  EXPECT_EQ(runModal(), cmOK);
  EXPECT_EQ(dialog->getFileName(), "WAVE.kvm");
}

TEST_F(KFileDialogTest, TypingSearchesTheListAlsoWithShift) {
  std::vector<std::string> seen;
  auto note = [&] { hb->pushCall([&] { seen.push_back(focusedName()); }); };
  std::string focusedLine;
  bool highlighted = false;
  hb->pushKeys("bo");
  note();
  hb->pushCall([&] {
    // The focused file's line, with its comment, in the focus colour.
    focusedLine = listLine(2);
    highlighted = scr::screen().attrAt(kListText, kListRow + 2) != scr::screen().attrAt(kListText, kListRow);
  });
  hb->pushKeys("q");  // matches nothing: the focus stays
  note();
  hb->pushKey(kbHome);
  hb->pushKeys("W");  // typed with Shift, as a terminal delivers an upper-case letter
  note();
  hb->pushKey(kbHome);
  hb->pushKeys("sh");
  note();
  hb->pushKey(kbEsc);
  EXPECT_EQ(runModal(), cmCancel);
  EXPECT_EQ(seen, (std::vector<std::string>{"BOAT.KVM", "BOAT.KVM", "WAVE.KVM", "SHORT.KVM"}));
  EXPECT_EQ(focusedLine, " BOAT.KVM       Survey boat");
  EXPECT_TRUE(highlighted);
  EXPECT_STREQ(dialog->fileName->data, "SHORT.KVM");
}

TEST_F(KFileDialogTest, WildcardsListAgainAndKeepTheDialogOpen) {
  std::vector<std::string> names;
  std::string directory;
  bool listFocused = false;
  hb->pushKey(kbAltN);
  hb->pushKeys("w*\r");
  hb->pushCall([&] {
    names = listedNames();
    directory = dialog->directory;
    listFocused = dialog->current == dialog->fileList;
  });
  hb->pushKey(kbEsc);
  EXPECT_EQ(runModal(), cmCancel);
  EXPECT_EQ(names, (std::vector<std::string>{"WAVE.KVM"}));
  EXPECT_STREQ(dialog->wildCard, "w*.kvm");
  EXPECT_EQ(directory, "");  // the current directory
  EXPECT_TRUE(listFocused);
}

TEST_F(KFileDialogTest, AnImpossibleNameIsRefusedAndTheDialogStaysOpen) {
  bool shown = false;
  hb->pushKey(kbAltN);
  hb->pushKeys("toolongname\r");
  hb->pushCall([&] { shown = hb->contains("Invalid file name."); });
  hb->pushKey(kbEnter);  // closes the box
  hb->pushKey(kbEsc);
  EXPECT_EQ(runModal(), cmCancel);
  EXPECT_TRUE(shown);
}

TEST_F(KFileDialogTest, ADirectoryIsNeverListedButCanBeOpenedByName) {
  std::vector<std::string> names;
  std::string line;
  hb->pushKey(kbAltN);
  hb->pushKeys("dir\r");
  hb->pushCall([&] {
    names = listedNames();
    line = listLine(0);
  });
  hb->pushKey(kbEsc);
  EXPECT_EQ(runModal(), cmCancel);
  EXPECT_EQ(dialog->directory, "dir.kvm\\");
  EXPECT_EQ(names, (std::vector<std::string>{"BOAT.KVM"}));
  // The comment is that of the file in the listed directory; the data directory's index keeps
  // its own line for BOAT.KVM.
  EXPECT_EQ(line, " BOAT.KVM       Inner boat");
  std::string comment;
  ASSERT_TRUE(index->lookup("BOAT.KVM", comment));
  EXPECT_EQ(comment, "Survey boat");
}

TEST_F(KFileDialogTest, ClearAndReplaceAlsoEndTheChoice) {
  for (ushort command : {cmFileClear, cmFileReplace}) {
    SCOPED_TRACE(command);
    hb->pushCall([command] { testsupport::postCommand(command); });
    EXPECT_EQ(runModal(), command);
    TObject::destroy(dialog);
    dialog = nullptr;
  }
}

TEST(KFileCollectionTest, OrderOfEntries) {
  auto entry = [](const char* name, std::uint8_t attr) {
    FileEntry e;
    std::strcpy(e.name, name);
    e.attr = attr;
    return e;
  };
  const FileEntry boat = entry("BOAT.KVM", 0x20), base = entry("BASE.KVM", 0x21),
                  dir = entry("ARCHIVE", 0x10), up = entry("..", 0x10),
                  boatDir = entry("BOAT.KVM", 0x10);
  const struct {
    const FileEntry& a;
    const FileEntry& b;
    int sign;
  } cases[] = {
      {base, boat, -1}, {boat, base, 1},  // by name
      {boat, boatDir, 0},                 // equal names, whatever the attributes
      {dir, boat, 1},   {boat, dir, -1},  // directories after files
      {up, dir, 1},     {dir, up, -1},    // ".." after everything
      {up, boat, 1},
  };
  KFileCollection c(5, 5);
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.a.name) + " vs " + k.b.name);
    const int r = c.compare(&k.a, &k.b);
    EXPECT_EQ((r > 0) - (r < 0), k.sign);
  }
}

TEST_F(KFileDialogTest, FileNameKeepsOnlyTheNamePart) {
  open();
  const struct {
    const char* typed;
    const char* name;
  } cases[] = {
      {"c:\\data\\base.dat", "base.kvm"},
      {"BASE.KVM", "BASE.kvm"},
      {"   boat  second word", "boat.kvm"},
      {"sub/wave", "wave.kvm"},
      {"", "*.kvm"},
      {"c:\\data\\", "*.kvm"},
      {"w*.txt", "w*.kvm"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    dialog->fileName->setText(c.typed);
    EXPECT_EQ(dialog->getFileName(), c.name);
  }
}

TEST_F(KFileDialogTest, SetDataWithWildcardsListsThePattern) {
  open();
  char rec[80] = "b*";
  dialog->setData(rec);
  EXPECT_EQ(listedNames(), (std::vector<std::string>{"BASE.KVM", "BOAT.KVM"}));
  EXPECT_STREQ(dialog->wildCard, "b*.kvm");
  EXPECT_EQ(dialog->current, dialog->fileName);
}

TEST_F(KFileDialogTest, AnEmptyDirectoryShowsNoFile) {
  std::filesystem::create_directory(host("EMPTY"));
  dialog = new KFileDialog("*.kvm", "C:\\EMPTY\\", "Load a Channel Data File", "~N~ame of File");
  TProgram::deskTop->insert(dialog);
  EXPECT_TRUE(listedNames().empty());
  EXPECT_EQ(listLine(0), "");
  EXPECT_STREQ(dialog->fileName->data, "");
  EXPECT_EQ(scr::screen().rowText(kPaneEntryRow).substr(3, 55), std::string(55, ' '));
  // An empty name line asks for the pattern again.
  EXPECT_EQ(dialog->getFileName(), "*.kvm");
}

TEST_F(KFileDialogTest, WithoutAProgramWideIndexCommentsAreReadFromTheHeaders) {
  commentIndex = nullptr;
  open();
  EXPECT_EQ(listLine(2), " BOAT.KVM       Survey boat");
  EXPECT_EQ(readHost("DATA/COMMENTS.KV"), "");
}

}  // namespace
}  // namespace kmfiles

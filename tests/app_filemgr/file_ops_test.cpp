// New, Load, Save, Save As, Delete, Rename, Permissions, Change Lists, Comment and Quit on the
// channel data files of the data directory.
#include <filesystem>
#include <set>

#include "app/channel_editor.h"
#include "app/kfile_dialog.h"
#include "app/number_field.h"
#include "app/option_field.h"
#include "tests/app_filemgr/fm_fixture.h"

namespace kmfm {
namespace {

using Strings = std::vector<std::string>;

// Two texts carry bytes behind their terminator, such as "Fish\0old". They need the explicit
// length, since a plain literal would end at the zero byte. Comparing whole files and list images
// then shows that these bytes survive Load and Save.
const std::vector<SlotBytes> kBoatSlots = {
    {12, 4125, 50, 0xFFFF, 0xFF, "U", "", "S", "Harbour"},
    {40, 8000, 0, 7500, 25, std::string("LU\0X", 4), "E", "", std::string("Fish\0old", 8)},
};

class FileOpsTest : public FileManagerTest {
 protected:
  void SetUp() override {
    // The file has to be in the data directory before startUp(). Its bytes stay in boat, so that
    // tests can check that the file on disk was left alone or moved unchanged.
    FileManagerTest::SetUp();
    boat = dataFile("Survey boat", kBoatSlots, 0, 1, 1);
    writeHost("DATA/BOAT.KVM", boat);
    startUp();
  }
  // Loads a file by typing its name into the file dialog.
  void loadFile(const std::string& name) {
    // The name is queued first, because load() runs its dialog to the end before it returns. The
    // list must be unmodified here, or the save question would come before the dialog. Boxes and
    // log are emptied so that a test sees only what it causes itself.
    choose(name);
    fm->load();
    takeBoxes();
    takeLog();
  }
  // A change to the main list.
  static void change() { ChannelStore::setNumber(2, 0, 77); }
  // Save As: the comment line has the focus; Shift-Tab goes to the name line.
  void typeSaveAs(const std::string& name, const std::string* comment = nullptr) {
    // type() records the dialog with the texts its lines hold on opening; with an empty string it
    // adds no keys. That is where "Save a Channel Data File [] []" comes from, the comment line
    // first and the name line second.
    type("");
    if (comment != nullptr) {
      // Ctrl-Y clears the input line, so the comment replaces what the dialog offered. Without a
      // comment argument the offered text stays.
      hb->pushKey(kbCtrlY);
      hb->pushKeys(*comment);
    }
    hb->pushKey(kbShiftTab);
    hb->pushKeys(name + "\r");
  }
  std::string indexText() const { return readHost("DATA/COMMENTS.KV"); }

  Bytes boat;
};

// --- Load ---------------------------------------------------------------------------------

TEST_F(FileOpsTest, LoadRestoresTheListAndShowsTheFile) {
  ChannelStore::setNumber(0, 1, 99);  // the alternate list is not touched
  choose("boat");
  fm->load();
  EXPECT_EQ(takeBoxes(), Strings{"Load a Channel Data File"});
  // The list image is the file's, flags included, but for the modified flag.
  Bytes expected(boat.begin() + 42, boat.end());
  // The file was written with its modified flag set, in the second byte of the list. A freshly
  // loaded list must not count as changed, or the next Load would ask to save it.
  expected[1] = 0;
  EXPECT_EQ(listImage(0), expected);
  EXPECT_FALSE(ChannelStore::isModified(0));
  std::int16_t n = 0;
  ChannelStore::getNumber(0, 1, n);
  EXPECT_EQ(n, 99);
  // The current name is kept as typed, in its case and without an extension. After Save As it does
  // have one, as in "SHIP.kvm".
  EXPECT_STREQ(fm->mainFileName(), "boat");
  EXPECT_STREQ(fm->mainFile().comment, "Survey boat");
  EXPECT_EQ(fm->mainFile().readOnlyTemplate, 0);
  // The editor is refreshed before the two labels are set. Load sends the comment ahead of the
  // name, while New and Change Lists send the name first.
  EXPECT_EQ(takeLog(), (Strings{"editor:202", "comment:Survey boat", "name:boat"}));
}

TEST_F(FileOpsTest, LoadRefusesWhatIsNotAChannelDataFileAndKeepsEverything) {
  loadFile("BOAT");
  change();
  const Bytes before = listImage(0);
  Bytes lowerMagic = dataFile("x", kBoatSlots, 0, 0, 0, "km");
  Bytes longer = boat;
  // One byte more than a whole file, so a check for a minimum size alone would let it through.
  longer.push_back(0);
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"magic in lower case", lowerMagic},
      {"shorter than a header", Bytes(boat.begin(), boat.begin() + 41)},
      {"a header and part of a list", Bytes(boat.begin(), boat.begin() + 100)},
      {"one byte too long", longer},
      {"empty", Bytes{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeHost("DATA/ODD.KVM", c.bytes);
    // The answers are queued in the order the program asks: the save question, the file dialog,
    // then the error box. That makes the error the third box.
    no();  // the list is modified: do not save it
    choose("ODD");
    ok();
    fm->load();
    const Strings b = takeBoxes();
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[2], "Error: ODD is not channel data file and cannot be used.");
    // Answering No does not discard the changes yet. They go only when a load succeeds, so here
    // the list keeps its modified flag and the next case meets the save question again.
    EXPECT_EQ(listImage(0), before);
    EXPECT_STREQ(fm->mainFileName(), "BOAT");
    EXPECT_STREQ(fm->mainFile().comment, "Survey boat");
    EXPECT_TRUE(takeLog().empty());
  }
}

TEST_F(FileOpsTest, LoadOfAMissingFileIsReported) {
  choose("NOPE");
  ok();
  fm->load();
  // Box 0 is the file dialog. The typed name appears with the data directory and the extension
  // .kvm added.
  EXPECT_EQ(takeBoxes()[1], "Error: C:\\DATA\\NOPE.kvm could not be loaded. File not found.");
  EXPECT_EQ(fm->mainFileName()[0], '\0');
}

TEST_F(FileOpsTest, ATemplateIsLoadedOnlyWhenTheOperatorAgreesAndSaveThenAsksForAName) {
  writeHost("DATA/TPL.KVM", dataFile("Template", kBoatSlots));
  makeReadOnly("DATA/TPL.KVM");
  const std::string question =
      "Confirm: C:\\DATA\\TPL.kvm is a 'read-only' template file. You won't be able to "
      "overwrite it. Load it anyway?";
  choose("TPL");
  // Refusing the template must leave neither its name nor its channels behind.
  no();
  fm->load();
  EXPECT_EQ(takeBoxes()[1], question);
  EXPECT_EQ(fm->mainFileName()[0], '\0');
  EXPECT_TRUE(ChannelStore::isEmpty(0));

  choose("TPL");
  yes();
  fm->load();
  EXPECT_EQ(takeBoxes()[1], question);
  EXPECT_STREQ(fm->mainFileName(), "TPL");
  EXPECT_EQ(fm->mainFile().readOnlyTemplate, 1);

  // Save behaves as Save As; the new file clears the mark.
  change();
  // The loaded name would lead straight back to the read-only file, so the template mark makes
  // Save ask for a new one. The keys for the Save As dialog are therefore queued before a plain
  // save().
  typeSaveAs("MINE");
  ok();
  fm->save();
  EXPECT_EQ(takeBoxes(), (Strings{"Save a Channel Data File [] []",
                                  "Information: MINE.kvm saved successfully."}));
  EXPECT_STREQ(fm->mainFileName(), "MINE.kvm");
  EXPECT_EQ(fm->mainFile().readOnlyTemplate, 0);
  EXPECT_TRUE(hostExists("DATA/MINE.kvm"));
  EXPECT_EQ(readHostBytes("DATA/TPL.KVM"), dataFile("Template", kBoatSlots));
}

TEST_F(FileOpsTest, TheSaveQuestionBeforeLoadAndNew) {
  const std::string question =
      "Confirm: Save your changes? Choose:\n  Yes to save your changes;\n  No to discard your "
      "changes;\n  Cancel to abort this operation.";
  loadFile("BOAT");
  change();
  // Cancel: nothing happens.
  answer(cmCancel);
  fm->load();
  EXPECT_EQ(takeBoxes(), Strings{question});
  answer(cmCancel);
  fm->newFile();
  EXPECT_EQ(takeBoxes(), Strings{question});
  EXPECT_TRUE(ChannelStore::isModified(0));
  EXPECT_STREQ(fm->mainFileName(), "BOAT");

  // Yes saves first, then New clears the list and the name.
  yes();
  ok();
  fm->newFile();
  EXPECT_EQ(takeBoxes(), (Strings{question, "Information: BOAT saved successfully."}));
  EXPECT_TRUE(ChannelStore::isEmpty(0));
  EXPECT_EQ(fm->mainFileName()[0], '\0');
  EXPECT_EQ(fm->mainFile().comment[0], '\0');
  EXPECT_EQ(takeLog(), (Strings{"editor:202", "name:", "comment:"}));

  // No discards the changes.
  change();
  no();
  fm->newFile();
  EXPECT_EQ(takeBoxes(), Strings{question});
  EXPECT_TRUE(ChannelStore::isEmpty(0));
}

TEST_F(FileOpsTest, ASaveThatDoesNotHappenKeepsTheListInsteadOfThrowingItAway) {
  // Without a file name, the Yes to saving leads into the Save As dialog, where the operator can
  // still back out.
  change();  // an unnamed list: Save runs Save As
  yes();
  // Esc goes straight into the key queue and not through type(), so the Save As dialog is not
  // recorded and the question is the only box counted.
  hb->pushKey(kbEsc);  // Save As cancelled
  fm->newFile();
  EXPECT_EQ(takeBoxes().size(), 1u);
  EXPECT_FALSE(ChannelStore::isEmpty(0));
  EXPECT_TRUE(ChannelStore::isModified(0));

  yes();
  hb->pushKey(kbEsc);
  fm->load();  // stops before the file dialog
  EXPECT_EQ(takeBoxes().size(), 1u);
  EXPECT_TRUE(ChannelStore::isModified(0));
}

// --- Save ---------------------------------------------------------------------------------

TEST_F(FileOpsTest, SaveRewritesTheLoadedFileInTheDataDirectory) {
  loadFile("BOAT");
  ChannelStore::setComment(0, 0, "Quay");
  ok();
  fm->save();
  EXPECT_EQ(takeBoxes(), Strings{"Information: BOAT saved successfully."});
  std::vector<SlotBytes> slots = kBoatSlots;
  // "Quay" and its terminator overwrite the first five bytes of "Harbour" and leave "ur" behind
  // them. The file holds the slot's raw bytes, that remainder included.
  slots[0].comment = std::string("Quay\0ur", 7);
  // Written as the list was at that moment: modified, still sorted.
  EXPECT_EQ(readHostBytes("DATA/BOAT.KVM"), dataFile("Survey boat", slots, 0, 1, 1));
  // The flag is cleared after the file is written, which is why the file itself still has it set.
  EXPECT_FALSE(ChannelStore::isModified(0));
  // No temporary file may remain beside the result.
  EXPECT_FALSE(hostExists("DATA/BOAT.kvm.tmp"));
  // The typed name lacks the host file's upper-case extension. A count of two shows that Save
  // found and rewrote BOAT.KVM instead of adding a BOAT.kvm.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(host("DATA")),
                          std::filesystem::directory_iterator()),
            2);  // BOAT.KVM and COMMENTS.KV
}

TEST_F(FileOpsTest, SaveWithoutChangesOnlySaysSo) {
  loadFile("BOAT");
  // No change to the list means no write, just a message, which OK closes.
  ok();
  fm->save();
  EXPECT_EQ(takeBoxes(), Strings{"Information: You have made no changes, so BOAT will not be saved."});
}

TEST_F(FileOpsTest, AFailedSaveLeavesTheOldFileAndTheChanges) {
  loadFile("BOAT");
  change();
  // The file becomes read-only after loading, so the list carries no template mark. Save therefore
  // tries to write under the old name instead of turning into Save As, and meets the access error.
  makeReadOnly("DATA/BOAT.KVM");  // made read-only behind the program's back
  ok();
  fm->save();
  EXPECT_EQ(takeBoxes(), Strings{"Error: BOAT could not be saved. File access denied."});
  EXPECT_EQ(readHostBytes("DATA/BOAT.KVM"), boat);
  // The changes still count as unsaved, so a later New, Load or Quit asks about them again.
  EXPECT_TRUE(ChannelStore::isModified(0));
  EXPECT_STREQ(fm->mainFileName(), "BOAT");
}

// --- Save As ------------------------------------------------------------------------------

TEST_F(FileOpsTest, SaveAsWritesTheNewFileWithTheTypedComment) {
  loadFile("BOAT");
  change();
  const std::string comment = "Second set";
  // The typed extension is replaced: SHIP.TXT becomes SHIP.kvm.
  typeSaveAs("SHIP.TXT", &comment);
  ok();
  fm->saveAs();
  EXPECT_EQ(takeBoxes(), (Strings{"Save a Channel Data File [] []",
                                  "Information: SHIP.kvm saved successfully."}));
  const Bytes file = readHostBytes("DATA/SHIP.kvm");
  // 42 bytes of header and 643 bytes of list.
  ASSERT_EQ(file.size(), 685u);
  // Only the header is compared, so the expected file needs no channels: its first 42 bytes depend
  // on the comment alone.
  const Bytes header = dataFile("Second set");
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 42), Bytes(header.begin(), header.begin() + 42));
  EXPECT_STREQ(fm->mainFileName(), "SHIP.kvm");
  EXPECT_STREQ(fm->mainFile().comment, "Second set");
  EXPECT_FALSE(ChannelStore::isModified(0));
  // There is no editor entry, because Save As changes the name and comment but not the channels on
  // show.
  EXPECT_EQ(takeLog(), (Strings{"name:SHIP.kvm", "comment:Second set"}));
  EXPECT_EQ(readHostBytes("DATA/BOAT.KVM"), boat);
}

TEST_F(FileOpsTest, SaveAsRefusesNamesThatAreNotFileNames) {
  change();
  // Wildcards, a drive, a path, blanks and a name with nothing before its extension are all
  // refused. The message repeats the text as typed, even when it is empty.
  for (const char* name : {"A*", "BO?T", "C:BOAT", "", "   ", "A B", "..\\X", ".KVM"}) {
    SCOPED_TRACE(name);
    typeSaveAs(name);
    ok();
    fm->saveAs();
    const Strings b = takeBoxes();
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(b[1], std::string("Error: ") + name +
                        " is not a valid filename, so your file has not been saved. (You may "
                        "enter up to 8 characters as a filename).");
  }
  // After all the refusals the list is still unnamed and the directory holds the same two files.
  EXPECT_EQ(fm->mainFileName()[0], '\0');
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(host("DATA")),
                          std::filesystem::directory_iterator()),
            2);
}

TEST_F(FileOpsTest, SaveAsOverAnExistingFileAsksFirst) {
  // Index lines have the form NAME,comment. The leading line break in this text is dropped when
  // the index is rewritten, and each line that stays is then ended by one.
  writeHost("DATA/COMMENTS.KV", std::string("\r\nBOAT.KVM,Survey boat\r\nOTHER.KVM,x"));
  change();
  typeSaveAs("BOAT");
  // No stops Save As before anything is written, so the old file must match byte for byte.
  no();
  fm->saveAs();
  EXPECT_EQ(takeBoxes()[1], "Confirm: BOAT.kvm already exists. Do you want to overwrite it?");
  EXPECT_EQ(readHostBytes("DATA/BOAT.KVM"), boat);

  const std::string comment = "New";
  typeSaveAs("BOAT", &comment);
  yes();
  ok();
  fm->saveAs();
  EXPECT_EQ(takeBoxes().back(), "Information: BOAT.kvm saved successfully.");
  EXPECT_EQ(readHostBytes("DATA/BOAT.KVM").size(), 685u);
  // The file's comment starts at byte 2, behind the two magic letters. The "N" of "New" shows that
  // the header was replaced as well as the list.
  EXPECT_EQ(readHostBytes("DATA/BOAT.KVM")[2], 'N');
  // The file's old index line is gone.
  EXPECT_EQ(indexText(), "OTHER.KVM,x\r\n");
}

TEST_F(FileOpsTest, SaveAsOffersTheCommentOnlyAfterFileComment) {
  loadFile("BOAT");
  // After a plain load the comment line is offered empty, although the file has the comment
  // "Survey boat". Esc leaves without saving.
  type("\x1b");
  fm->saveAs();
  type("");
  // Clearing the line first makes the result "Edited" and not a mixture with the old comment.
  hb->pushKey(kbCtrlY);
  hb->pushKeys("Edited\r");
  fm->editComment();
  type("\x1b");
  fm->saveAs();
  EXPECT_EQ(takeBoxes(), (Strings{"Save a Channel Data File [] []",
                                  "Change File Comment [Survey boat]",
                                  "Save a Channel Data File [Edited] []"}));
}

// --- Delete, Rename, Permissions ----------------------------------------------------------

TEST_F(FileOpsTest, DeleteRemovesTheFileAndItsIndexLine) {
  writeHost("DATA/COMMENTS.KV", std::string("\r\nBOAT.KVM,Survey boat\r\nOTHER.KVM,x"));
  choose("BOAT");
  // No ends the action at the question, so this round adds two boxes. The boxes of both rounds are
  // collected together further down.
  no();
  fm->deleteFile();
  EXPECT_TRUE(hostExists("DATA/BOAT.KVM"));
  choose("BOAT");
  yes();
  ok();
  fm->deleteFile();
  EXPECT_EQ(takeBoxes(), (Strings{"Delete a File",
                                  "Confirm: Are you sure that you want to delete C:\\DATA\\BOAT.kvm?",
                                  "Delete a File",
                                  "Confirm: Are you sure that you want to delete C:\\DATA\\BOAT.kvm?",
                                  "Information: C:\\DATA\\BOAT.kvm successfully deleted."}));
  EXPECT_FALSE(hostExists("DATA/BOAT.KVM"));
  // The index is rewritten without the deleted file's line, and the line of the other file stays.
  EXPECT_EQ(indexText(), "OTHER.KVM,x\r\n");
}

TEST_F(FileOpsTest, DeleteRefusesATemplateAndReportsAFileThatIsNotThere) {
  makeReadOnly("DATA/BOAT.KVM");
  choose("BOAT");
  // For a template there is no question to confirm, just the warning, so a single OK is queued.
  ok();
  fm->deleteFile();
  EXPECT_EQ(takeBoxes()[1],
            "Warning: C:\\DATA\\BOAT.kvm cannot be deleted because it is a 'Read-only' template "
            "file. Use File Permissions if required.");
  EXPECT_TRUE(hostExists("DATA/BOAT.KVM"));

  // A name typed for a file that does not exist is not a template: the delete says why.
  choose("NOPE");
  // The missing file passes the template check and reaches the confirmation. The error then comes
  // from the delete itself.
  yes();
  ok();
  fm->deleteFile();
  EXPECT_EQ(takeBoxes(),
            (Strings{"Delete a File",
                     "Confirm: Are you sure that you want to delete C:\\DATA\\NOPE.kvm?",
                     "Error: Could not delete C:\\DATA\\NOPE.kvm from disk. File not found."}));
}

TEST_F(FileOpsTest, RenameMovesTheFileButNotTheCurrentName) {
  loadFile("BOAT");
  choose("BOAT");
  yes();
  // This text goes to the second dialog, which opens only after the confirmation and asks for the
  // new name.
  type("SHIP\r");
  ok();
  fm->renameFile();
  EXPECT_EQ(takeBoxes(),
            (Strings{"Rename a File",
                     "Confirm: Are you sure that you want to rename C:\\DATA\\BOAT.kvm?",
                     "Rename a Channel Data File []",
                     "Information: C:\\DATA\\BOAT.kvm successfully renamed as SHIP.kvm."}));
  EXPECT_FALSE(hostExists("DATA/BOAT.KVM"));
  EXPECT_EQ(readHostBytes("DATA/SHIP.kvm"), boat);
  // The list in memory still belongs to the name it was loaded under, so renaming on disk does not
  // redirect a later Save.
  EXPECT_STREQ(fm->mainFileName(), "BOAT");
  // A later Save writes the old name again.
  change();
  ok();
  fm->save();
  // BOAT.KVM is gone by now, so Save creates the file anew, with the extension in lower case.
  EXPECT_TRUE(hostExists("DATA/BOAT.kvm"));
}

TEST_F(FileOpsTest, RenameRefusalsAndQuestions) {
  writeHost("DATA/TPL.KVM", dataFile("Template"));
  makeReadOnly("DATA/TPL.KVM");
  choose("TPL");
  ok();
  fm->renameFile();
  EXPECT_EQ(takeBoxes()[1],
            "Information: You cannot rename C:\\DATA\\TPL.kvm because it is a 'Read-only' "
            "template file. Use File Permissions if required.");

  choose("BOAT");
  no();
  fm->renameFile();
  // The file dialog and the question, and no dialog for the new name.
  EXPECT_EQ(takeBoxes().size(), 2u);

  choose("BOAT");
  yes();
  // Pushed directly, the Esc leaves the name dialog unrecorded, so the count is two here as well.
  hb->pushKey(kbEsc);
  fm->renameFile();
  EXPECT_EQ(takeBoxes().size(), 2u);

  choose("BOAT");
  yes();
  type("A*\r");
  ok();
  fm->renameFile();
  // The boxes before it are the file dialog, the question and the name dialog.
  EXPECT_EQ(takeBoxes()[3],
            "Error: A* is not a valid filename, so your file has not been renamed. (You may enter "
            "up to 8 characters as a filename).");
  EXPECT_TRUE(hostExists("DATA/BOAT.KVM"));
}

TEST_F(FileOpsTest, RenameOverAnotherFileAsksAndDropsTheStaleIndexLine) {
  writeHost("DATA/WAVE.KVM", dataFile("Waves"));
  writeHost("DATA/COMMENTS.KV", std::string("\r\nWAVE.KVM,Waves\r\nBOAT.KVM,Survey boat"));
  choose("BOAT");
  yes();
  type("WAVE\r");
  // This No answers the overwrite question, while the Yes before it confirmed the rename. Both
  // files have to stay.
  no();
  fm->renameFile();
  EXPECT_EQ(takeBoxes()[3], "Confirm: WAVE.kvm already exists. Do you want to overwrite it?");
  EXPECT_TRUE(hostExists("DATA/BOAT.KVM"));

  choose("BOAT");
  yes();
  type("WAVE\r");
  yes();
  // After two confirmations, for the rename and for the overwriting, OK closes the success
  // message.
  ok();
  fm->renameFile();
  EXPECT_EQ(takeBoxes()[4], "Information: C:\\DATA\\BOAT.kvm successfully renamed as WAVE.kvm.");
  EXPECT_EQ(readHostBytes("DATA/WAVE.KVM"), boat);
  // The index no longer claims the replaced file's comment for the new one: the renamed
  // file's comment went with it.
  std::string comment;
  // WAVE.KVM had the comment "Waves" in the index. The lookup must now give the comment of the
  // file that took over the name.
  EXPECT_TRUE(commentIndex->lookup("WAVE.KVM", comment));
  EXPECT_EQ(comment, "Survey boat");
}

// A rename drops the lines of both names and appends one for the new name. In the first case
// BOAT's line remains, ended by a line break, and "\r\nSPARE.KVM,Spare set, v2" follows, which
// explains the blank line between them. The index name is in upper case even when "spare" was
// typed.
TEST_F(FileOpsTest, RenameMovesTheCommentToTheNewNamesLine) {
  struct Case {
    const char* name;
    const char* index;     // COMMENTS.KV before
    Bytes copy;            // COPY.KVM
    const char* newName;   // typed into the rename dialog
    bool overwrite;        // a file of the new name is there
    const char* expected;  // COMMENTS.KV after
  };
  // The comma in this comment checks that an index line is split at its first comma only.
  const Bytes spareFile = dataFile("Spare set, v2");
  const Case cases[] = {
      {"the old name's line moves", "\r\nCOPY.KVM,Spare set, v2\r\nBOAT.KVM,Survey boat", spareFile, "SPARE",
       false, "BOAT.KVM,Survey boat\r\n\r\nSPARE.KVM,Spare set, v2"},
      {"a line in another case", "\r\ncopy.kvm,Spare set, v2\r\nBOAT.KVM,Survey boat", spareFile, "spare", false,
       "BOAT.KVM,Survey boat\r\n\r\nSPARE.KVM,Spare set, v2"},
      {"over a file with a line of its own",
       "\r\nWAVE.KVM,Waves\r\nCOPY.KVM,Spare set, v2\r\nBOAT.KVM,Survey boat", spareFile, "WAVE", true,
       "BOAT.KVM,Survey boat\r\n\r\nWAVE.KVM,Spare set, v2"},
      // Too short for a header: the listing gives it no line, so there is none to move.
      {"no line for the old name", "\r\nBOAT.KVM,Survey boat", Bytes{'K', 'M', 'x'}, "SPARE", false,
       "BOAT.KVM,Survey boat\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The data directory holds BOAT.KVM and the files of the case.
    for (const auto& entry : std::filesystem::directory_iterator(host("DATA"))) {
      const std::string file = entry.path().filename().string();
      if (file != "BOAT.KVM" && file != "COMMENTS.KV") std::filesystem::remove(entry.path());
    }
    writeHost("DATA/COPY.KVM", c.copy);
    if (c.overwrite) writeHost("DATA/WAVE.KVM", dataFile("Waves"));
    writeHost("DATA/COMMENTS.KV", std::string(c.index));
    choose("COPY");
    yes();
    type(std::string(c.newName) + "\r");
    // The second Yes is queued only where the overwrite question appears, so that no answer is
    // left over for another box.
    if (c.overwrite) yes();
    ok();
    fm->renameFile();
    const Strings shown = takeBoxes();
    ASSERT_FALSE(shown.empty());
    // Finding the text at position 0 makes this a test of how the message begins. The new name
    // behind it differs from case to case.
    EXPECT_EQ(shown.back().rfind("Information: C:\\DATA\\COPY.kvm successfully renamed as ", 0), 0u) << shown.back();
    EXPECT_EQ(indexText(), c.expected);
    std::string comment;
    EXPECT_FALSE(commentIndex->lookup("COPY.KVM", comment));
  }
}

TEST_F(FileOpsTest, PermissionsTurnAFileIntoATemplateAndBack) {
  choose("BOAT");
  // Declining leaves the attribute as it was, so the next round asks the same question again.
  no();
  fm->changePermissions();
  EXPECT_FALSE(isReadOnlyHost("DATA/BOAT.KVM"));
  choose("BOAT");
  yes();
  ok();
  fm->changePermissions();
  EXPECT_TRUE(isReadOnlyHost("DATA/BOAT.KVM"));
  // The same command reverses the attribute it finds. The file is read-only now, so the question
  // offers to remove that status.
  choose("BOAT");
  yes();
  ok();
  fm->changePermissions();
  EXPECT_FALSE(isReadOnlyHost("DATA/BOAT.KVM"));
  const std::string makeRo =
      "Confirm: C:\\DATA\\BOAT.kvm is currently 'read-write'. Do you wish to make it a "
      "'read-only' template file?";
  EXPECT_EQ(takeBoxes(),
            (Strings{"Change File Permissions", makeRo, "Change File Permissions",
                     makeRo, "Information: File permissions successfully changed.",
                     "Change File Permissions",
                     "Confirm: C:\\DATA\\BOAT.kvm is currently 'read-only'. Do you wish to remove "
                     "its 'read-only' status?",
                     "Information: File permissions successfully changed."}));
}

TEST_F(FileOpsTest, PermissionsOfAFileThatIsNotThereFail) {
  choose("NOPE");
  yes();
  ok();
  fm->changePermissions();
  // A missing file is first asked about like any other, so the error is the third box, after the
  // file dialog and the question.
  EXPECT_EQ(takeBoxes()[2],
            "Error: Could not change the permissions of C:\\DATA\\NOPE.kvm. File not found.");
}

// --- Change Lists, Comment, Print ---------------------------------------------------------

TEST_F(FileOpsTest, ChangeListsExchangesTheListsWithTheirNamesAndComments) {
  writeHost("DATA/TPL.KVM", dataFile("Template", kBoatSlots));
  makeReadOnly("DATA/TPL.KVM");
  choose("TPL");
  yes();
  fm->load();
  // Editing the comment gives the list something that must travel with it: the text and the mark
  // that it was edited.
  type("Edited\r");
  fm->editComment();
  takeBoxes();
  takeLog();
  // Sent as a command, so the event handling is tested along with the exchange.
  sendCommand(fm, cmChangeLists);
  EXPECT_TRUE(ChannelStore::listsAreSwapped());
  // The alternate list had no file, so its empty name and comment come forward and clear the
  // labels.
  EXPECT_EQ(fm->mainFileName()[0], '\0');
  EXPECT_STREQ(fm->alternateFileName(), "TPL");
  EXPECT_STREQ(fm->alternateFile().comment, "Edited");
  EXPECT_EQ(fm->alternateFile().commentEdited, 1);
  EXPECT_EQ(fm->mainFile().commentEdited, 0);
  EXPECT_EQ(fm->mainFile().readOnlyTemplate, 1);  // it belongs to the position, not the list
  EXPECT_EQ(takeLog(), (Strings{"editor:202", "name:", "comment:"}));
  // A second exchange restores the first state, with the edited comment and not the one in the
  // file.
  sendCommand(fm, cmChangeLists);
  EXPECT_STREQ(fm->mainFileName(), "TPL");
  EXPECT_EQ(takeLog(), (Strings{"editor:202", "name:TPL", "comment:Edited"}));
}

TEST_F(FileOpsTest, CommentChangesTheCurrentCommentAndMarksTheListModified) {
  // BOATS.KVM begins with the same letters as BOAT.KVM. Its line must survive, so the index has to
  // compare whole names and not just their beginnings.
  writeHost("DATA/COMMENTS.KV", std::string("\r\nBOAT.KVM,Survey boat\r\nBOATS.KVM,x"));
  loadFile("BOAT");
  // Leaving with Esc is no edit: neither the modified flag nor the edited mark may be set.
  type("\x1b");
  fm->editComment();
  EXPECT_FALSE(ChannelStore::isModified(0));
  EXPECT_EQ(fm->mainFile().commentEdited, 0);

  type("Refit 2026\r");
  fm->editComment();
  EXPECT_EQ(takeBoxes(), (Strings{"Change File Comment [Survey boat]",
                                  "Change File Comment [Survey boat]"}));
  EXPECT_STREQ(fm->mainFile().comment, "Refit 2026");
  EXPECT_EQ(fm->mainFile().commentEdited, 1);
  EXPECT_TRUE(ChannelStore::isModified(0));
  EXPECT_EQ(takeLog(), Strings{"comment:Refit 2026"});
  // The old index line goes as soon as the comment is edited, before the file itself has been
  // saved.
  EXPECT_EQ(indexText(), "BOATS.KVM,x\r\n");
  // The comment reaches the file with the next Save.
  ok();
  fm->save();
  // Byte 2 is the first letter of the comment in the file header, now the "R" of "Refit 2026".
  EXPECT_EQ(readHostBytes("DATA/BOAT.KVM")[2], 'R');
}

TEST_F(FileOpsTest, PrintHandsThePrintManagerTheNameWithTheCommentBehindIt) {
  loadFile("BOAT");
  // Both print commands pass the same name and comment and differ in the number logged with them.
  sendCommand(fm, cmPrint);
  sendCommand(fm, cmProgrammed);
  EXPECT_EQ(takeLog(), (Strings{"print:160:BOAT|Survey boat", "print:163:BOAT|Survey boat"}));
}

// --- Quit ---------------------------------------------------------------------------------

class QuitTest : public FileOpsTest {
 protected:
  // True when cmQuit is waiting in the event queue.
  bool quitPosted() {
    TEvent e;
    // getEvent() takes the event out of the queue. A check therefore uses up the cmQuit it finds,
    // and the next quit() starts with none waiting. Call it once after each quit().
    TProgram::application->getEvent(e);
    return e.what == evCommand && e.message.command == cmQuit;
  }
  const std::string leave = "Confirm: Are you sure you want to leave KV?";
  const std::string saveChanges = "Confirm: Do you want to save the changes you made?";
};

TEST_F(QuitTest, AsksBeforeLeavingAndOffersToSaveChanges) {
  // A No to leaving ends it there: the offer to save is not made and no cmQuit is posted.
  no();
  sendCommand(fm, cmQuitProgram);
  EXPECT_FALSE(quitPosted());
  EXPECT_EQ(takeBoxes(), Strings{leave});

  yes();
  fm->quit();
  EXPECT_TRUE(quitPosted());
  EXPECT_EQ(takeBoxes(), Strings{leave});

  loadFile("BOAT");
  change();
  // The first answer is for leaving, the second for saving. A No to saving still lets the program
  // end and leaves the file as it was.
  yes();
  no();
  fm->quit();
  EXPECT_TRUE(quitPosted());
  EXPECT_EQ(takeBoxes(), (Strings{leave, saveChanges}));
  EXPECT_EQ(readHostBytes("DATA/BOAT.KVM"), boat);

  // The list was not saved in the round before, so it is still modified and the offer to save
  // comes again.
  yes();
  yes();
  ok();
  fm->quit();
  EXPECT_TRUE(quitPosted());
  EXPECT_EQ(takeBoxes(), (Strings{leave, saveChanges, "Information: BOAT saved successfully."}));
  EXPECT_NE(readHostBytes("DATA/BOAT.KVM"), boat);
}

TEST_F(QuitTest, ChangesThatCouldNotBeSavedKeepTheOperatorInTheProgram) {
  loadFile("BOAT");
  change();
  makeReadOnly("DATA/BOAT.KVM");
  yes();
  yes();
  // Closes the error box. After it quit() must return without posting cmQuit, since leaving would
  // lose the changes.
  ok();
  fm->quit();
  EXPECT_EQ(takeBoxes(), (Strings{leave, saveChanges,
                                  "Error: BOAT could not be saved. File access denied."}));
  EXPECT_FALSE(quitPosted());
  EXPECT_TRUE(ChannelStore::isModified(0));
}

TEST_F(QuitTest, AChangedCommentCountsAsAChange) {
  loadFile("BOAT");
  // No channel is touched here. Editing the comment alone marks the list modified, and that is
  // what brings up the offer to save.
  type("Other\r");
  fm->editComment();
  yes();
  no();
  fm->quit();
  EXPECT_EQ(takeBoxes(), (Strings{"Change File Comment [Survey boat]", leave, saveChanges}));
  EXPECT_TRUE(quitPosted());
}

}  // namespace
}  // namespace kmfm

namespace kmfm {
namespace {

// Change Lists asks the real channel editor whether its focused field may be left.
TEST_F(FileOpsTest, ChangeListsWaitsForAValidField) {
  auto* grid = new ChannelEditor;
  // The desktop owns the view once it is inserted and disposes of it, so the test does not delete
  // it.
  TProgram::deskTop->insert(grid);
  // The file manager reaches the editor through this pointer, so it must be set before a command
  // that asks the focused field.
  channelEditor = grid;
  ChannelStore::setNumber(0, 0, 5);
  // The channel was written past the editor, which has to read the list again before its fields
  // show it.
  sendCommand(grid, cmRefreshList);
  grid->focusField(1, 0);
  // setText() puts the value into the field alone. The refusal rests on the text being shown, not
  // on a value already in the list.
  grid->numberField(1, 0)->setText("1");  // below the Tx/Rx range
  ok();
  fm->changeLists();
  EXPECT_EQ(takeBoxes().size(), 1u);  // the field's own message, nothing else
  EXPECT_FALSE(ChannelStore::listsAreSwapped());

  // With 5000 in the same field the exchange goes through without a box, which shows that the
  // value alone held it back.
  grid->numberField(1, 0)->setText("5000");
  fm->changeLists();
  EXPECT_TRUE(takeBoxes().empty());
  EXPECT_TRUE(ChannelStore::listsAreSwapped());
}

// Save and Save As ask the real channel editor's focused field first: a value the field
// refuses is shown with its message and nothing is written.
TEST_F(FileOpsTest, SaveAndSaveAsWaitForAValidField) {
  struct Case {
    const char* name;
    bool named;    // the list was loaded from BOAT (else it has no name: Save runs Save As)
    bool saveAs;   // File, Save As (else File, Save)
    int column;    // the focused field of row 0
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"Save, Tx/Rx below its range", true, false, 1, "1", "Error: Frequency out of range."},
      {"Save, Rx below its range", true, false, 2, "100", "Error: Frequency out of range."},
      {"Save, an option that is none",  true, false, 4, "Q",
       "Error: Please enter a valid option. Use the Spacebar to view alternatives."},
      {"Save of an unnamed list", false, false, 1, "1", "Error: Frequency out of range."},
      {"Save As, Tx/Rx above its range", true, true, 1, "25000", "Error: Frequency out of range."},
  };
  auto* grid = new ChannelEditor;
  TProgram::deskTop->insert(grid);
  channelEditor = grid;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case before ended with a refused save, so the list is still modified. With the flag left
    // set, loadFile() or newFile() would stop at the save question.
    ChannelStore::clearModified(0);  // no question to save before the load
    if (c.named) {
      loadFile("BOAT");
    } else {
      fm->newFile();
      // New leaves an empty list. The number gives row 0 a channel and marks the list modified.
      ChannelStore::setNumber(0, 0, 5);
    }
    takeBoxes();
    sendCommand(grid, cmRefreshList);
    grid->focusField(c.column, 0);
    // As typed: the field holds the text and has written its value to the list.
    if (c.column < 3) {
      grid->numberField(c.column, 0)->setText(c.text);
      grid->numberField(c.column, 0)->parseAndStore();
    } else {
      grid->optionField(c.column, 0)->setText(c.text);
      grid->optionField(c.column, 0)->store();
    }
    // An unmodified list would make Save answer that there are no changes, and the field check
    // would not be tested.
    ASSERT_TRUE(ChannelStore::isModified(0));
    ok();
    c.saveAs ? fm->saveAs() : fm->save();
    // The field's message is the only box, so for Save As and for an unnamed list the check comes
    // before the name dialog opens.
    EXPECT_EQ(takeBoxes(), Strings{c.message});
    EXPECT_EQ(readHostBytes("DATA/BOAT.KVM"), boat);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(host("DATA")),
                            std::filesystem::directory_iterator()),
              2);  // BOAT.KVM and COMMENTS.KV, nothing written beside them
    EXPECT_TRUE(ChannelStore::isModified(0));
  }

  // A value the field takes lets Save go on.
  ChannelStore::clearModified(0);
  loadFile("BOAT");
  sendCommand(grid, cmRefreshList);
  grid->focusField(1, 0);
  grid->numberField(1, 0)->setText("5000");
  grid->numberField(1, 0)->parseAndStore();
  ok();
  fm->save();
  EXPECT_EQ(takeBoxes(), Strings{"Information: BOAT saved successfully."});
  // The offset is 42 bytes of header, 3 bytes ahead of the first slot and 2 bytes of channel
  // number, which makes 47. 5000 is 1388h, so 88h is stored here and 13h in the byte after it.
  EXPECT_EQ(readHostBytes("DATA/BOAT.KVM")[42 + 3 + 2], 5000 & 0xFF);  // the first slot's Tx kHz, low byte
  EXPECT_EQ(readHostBytes("DATA/BOAT.KVM")[42 + 3 + 3], 5000 >> 8);
}

}  // namespace
}  // namespace kmfm

namespace kmfm {
namespace {

TEST_F(FileOpsTest, WhileTheListsAreSwappedTheListInTheEditorIsSaved) {
  // 31 is put into the list that is not in the editor. Finding it in the saved file proves that
  // Save As follows the exchange instead of writing a fixed list.
  ChannelStore::setNumber(0, 1, 31);  // the alternate list, which Change Lists brings forward
  sendCommand(fm, cmChangeLists);
  takeLog();
  typeSaveAs("SWAP");
  ok();
  fm->saveAs();
  const Bytes file = readHostBytes("DATA/SWAP.kvm");
  ASSERT_EQ(file.size(), 685u);
  // The number is stored low byte first, so 31 fills byte 45 and leaves byte 46 zero.
  EXPECT_EQ(file[42 + 3], 31);  // the first slot's channel number, low byte
  EXPECT_EQ(file[42 + 4], 0);
  // After the exchange, list 0 is the one that came forward, so it is the one whose flag the save
  // clears.
  EXPECT_FALSE(ChannelStore::isModified(0));
}

TEST_F(FileOpsTest, LoadingAWritableFileClearsTheTemplateMark) {
  writeHost("DATA/TPL.KVM", dataFile("Template"));
  makeReadOnly("DATA/TPL.KVM");
  choose("TPL");
  yes();
  fm->load();
  EXPECT_EQ(fm->mainFile().readOnlyTemplate, 1);
  // Loading another file over the template must replace the mark along with the name and the
  // channels.
  loadFile("BOAT");
  EXPECT_EQ(fm->mainFile().readOnlyTemplate, 0);
  // Save now rewrites BOAT itself, without asking for a name.
  change();
  ok();
  fm->save();
  EXPECT_EQ(takeBoxes().back(), "Information: BOAT saved successfully.");
}

}  // namespace
}  // namespace kmfm

namespace kmfm {
namespace {

TEST_F(FileOpsTest, SaveAsOverATemplateIsRefusedAndTheTemplateKept) {
  const Bytes tpl = dataFile("Template", kBoatSlots);
  writeHost("DATA/TPL.KVM", tpl);
  makeReadOnly("DATA/TPL.KVM");
  change();
  typeSaveAs("TPL");
  // Agreeing to overwrite does not lift the protection. The name check passes, the write is
  // denied, and OK closes that error.
  yes();
  ok();
  fm->saveAs();
  EXPECT_EQ(takeBoxes(), (Strings{"Save a Channel Data File [] []",
                                  "Confirm: TPL.kvm already exists. Do you want to overwrite it?",
                                  "Error: TPL.kvm could not be saved. File access denied."}));
  EXPECT_EQ(readHostBytes("DATA/TPL.KVM"), tpl);
  // A failed Save As does not take over the new name, so the next Save asks for one again.
  EXPECT_EQ(fm->mainFileName()[0], '\0');
  EXPECT_TRUE(ChannelStore::isModified(0));
}

}  // namespace
}  // namespace kmfm

// --- Names on the host ----------------------------------------------------------------------
// km shows and takes names in code page 437 (81h is u umlaut); the host's names are UTF-8
// (C3h BCh). A host name with a character code page 437 lacks (the euro sign, E2h 82h ACh)
// shows as the stand-in FEh.

namespace kmfm {
namespace {

TEST_F(FileOpsTest, HostNamesInUtf8AreListedLoadedSavedRenamedAndDeletedByTheirLetters) {
  const Bytes office = dataFile("Office", kBoatSlots);
  writeHost("DATA/b\xC3\xBCro.kvm", office);
  writeHost("DATA/\xE2\x82\xAC.kvm", dataFile("Euro"));
  // Its extension keeps this file out of the listing. It must still be there under its own name at
  // the end.
  writeHost("DATA/\xE6\x97\xA5.txt", dataFile("Not listed"));

  // Listed as DOS shows them, with the comments of their headers.
  Strings listed;
  // The call is queued ahead of the name, so it runs while the dialog that load() opens is the top
  // modal view and its list is filled. A failed ASSERT inside leaves just the lambda; the list
  // then stays empty and the comparison below fails too.
  hb->pushCall([&] {
    auto* dialog = dynamic_cast<KFileDialog*>(TView::TheTopView);
    ASSERT_NE(dialog, nullptr);
    KFileCollection* c = dialog->fileList->fileCollection();
    for (ccIndex i = 0; i < c->getCount(); ++i)
      listed.push_back(std::string(c->entry(i)->name) + " " + c->entry(i)->comment);
  });
  loadFile("b\x81ro");
  // ASCII letters are shown in upper case, but 81h stays as it is. The order follows the code page
  // bytes: "O" is 4Fh and comes before 81h, and FEh comes last.
  EXPECT_EQ(listed, (Strings{"BOAT.KVM Survey boat", "B\x81RO.KVM Office", "\xFE.KVM Euro"}));
  EXPECT_STREQ(fm->mainFileName(), "b\x81ro");
  EXPECT_STREQ(fm->mainFile().comment, "Office");
  EXPECT_NE(indexText().find("\r\nB\x81RO.KVM,Office"), std::string::npos) << indexText();

  // Save As with a typed u umlaut writes the UTF-8 name.
  change();
  // The typed 81h has to become C3h BCh on the way to the host. Written unconverted, it would give
  // a name that is not UTF-8.
  typeSaveAs("M\x81LL");
  ok();
  fm->saveAs();
  EXPECT_EQ(takeBoxes().back(), "Information: M\x81LL.kvm saved successfully.");
  EXPECT_TRUE(hostExists("DATA/M\xC3\xBCLL.kvm"));

  // The stand-in opens the file it stands for, and Save rewrites that file.
  loadFile("\xFE");
  EXPECT_STREQ(fm->mainFile().comment, "Euro");
  change();
  ok();
  fm->save();
  EXPECT_EQ(takeBoxes(), (Strings{"Information: \xFE saved successfully."}));
  EXPECT_EQ(readHostBytes("DATA/\xE2\x82\xAC.kvm").size(), office.size());
  // In code page 437 FEh is itself a character, the black square, E2h 96h A0h in UTF-8. A plain
  // conversion of the typed name would have created a file of that name beside the euro one.
  EXPECT_FALSE(hostExists("DATA/\xE2\x96\xA0.kvm"));

  // Rename to a typed name, and Delete, reach the UTF-8 names.
  choose("B\x81RO");
  yes();
  // E1h is the sharp s, C3h 9Fh in UTF-8. The literal is split because the E after it would
  // otherwise be read as a further hex digit of the escape.
  type("STRA\xE1" "E\r");
  ok();
  fm->renameFile();
  EXPECT_EQ(takeBoxes().back(), "Information: C:\\DATA\\B\x81RO.kvm successfully renamed as STRA\xE1" "E.kvm.");
  EXPECT_FALSE(hostExists("DATA/b\xC3\xBCro.kvm"));
  EXPECT_EQ(readHostBytes("DATA/STRA\xC3\x9F" "E.kvm"), office);
  choose("\xFE");
  yes();
  ok();
  fm->deleteFile();
  EXPECT_EQ(takeBoxes().back(), "Information: C:\\DATA\\\xFE.kvm successfully deleted.");
  EXPECT_FALSE(hostExists("DATA/\xE2\x82\xAC.kvm"));

  // No name in code page 437 reached the host.
  std::set<std::string> names;
  // A directory is iterated in no fixed order, so the names go into a set. Comparing the complete
  // set also catches a stray file that the single checks above would miss.
  for (const auto& e : std::filesystem::directory_iterator(host("DATA"))) names.insert(e.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"BOAT.KVM", "COMMENTS.KV", "M\xC3\xBCLL.kvm", "STRA\xC3\x9F" "E.kvm",
                                          "\xE6\x97\xA5.txt"}));
}

}  // namespace
}  // namespace kmfm

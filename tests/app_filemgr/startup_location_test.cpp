// Start-up and end of the file manager, Options, Location of Files, the DOS shell and the
// routing of its commands.
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/dos/errors.h"
#include "tests/app_filemgr/fm_fixture.h"
#include "tests/support/scoped_env.h"

namespace kmfm {
namespace {

using testsupport::ScopedEnv;

using StartUpTest = FileManagerTest;

// SetUp has already built the file manager, but entering the data directory waits for the
// cmStartUp that startUp() sends, so the configuration item can still be changed before it. Drive
// numbers count from 1 for A: 3 is C and 4 is D, while 0 stands for the current drive, as in
// currentDirectory().
TEST_F(StartUpTest, EntersTheDataDirectoryWithItsIndexAndGoesBackToTheStartOnDestruction) {
  // The data directory on another drive: the current drive moves with it.
  std::filesystem::create_directories(root / "D" / "FILES");
  ASSERT_EQ(dos::mapDrive('D', (root / "D").string()), 0);
  setDataDirectoryItem("D:\\FILES");
  startUp();
  EXPECT_TRUE(takeBoxes().empty());
  EXPECT_EQ(fm->dataDirectory(), "D:\\FILES");
  EXPECT_EQ(fm->startUpDirectory(), "C:\\START");
  EXPECT_EQ(fm->startUpDrive(), 3);
  EXPECT_EQ(dos::currentDrive(), 4);
  EXPECT_EQ(currentDirectory(), "D:\\FILES");
  ASSERT_NE(commentIndex, nullptr);
  EXPECT_EQ(commentIndex->indexPath(), "D:\\FILES\\COMMENTS.KV");
  EXPECT_TRUE(hostExists("D/FILES/COMMENTS.KV"));

  // Clears the global fileManager, deletes the object and sets fm to null, so the same call in
  // TearDown returns at once. The destructor's effects can therefore be checked here, while the
  // drives are still mapped.
  deleteFileManager();
  EXPECT_EQ(dos::currentDrive(), 3);
  EXPECT_EQ(currentDirectory(), "C:\\START");
  // DOS keeps a current directory for each drive. Going back to C changes the current drive but
  // leaves D standing in its data directory, which is why D has to be asked for by number.
  std::string onD;
  dos::getCurrentDirectory(4, onD);
  EXPECT_EQ(onD, "D:\\FILES");
  EXPECT_EQ(commentIndex, nullptr);
}

// The hex escapes end where they should because the letters after them (R, N, r) are not hex
// digits. A following A to F or digit would be drawn into the escape and change the name.
TEST_F(StartUpTest, Utf8StartUpAndDataDirectoriesAreEnteredAndLeftByTheirLetters) {
  // On the host the names are UTF-8 (C3h BCh, u umlaut); km holds them in code page 437 (81h).
  std::filesystem::create_directories(root / "st\xC3\xBCrt");
  std::filesystem::create_directories(root / "D\xC3\x9CNE");
  // The directory is changed after SetUp built the file manager, yet startUpDirectory() reports
  // this one: the start-up directory is taken at cmStartUp, not at construction. The host name is
  // in small letters, so this also needs a lookup that ignores case.
  ASSERT_EQ(dos::changeDirectory("C:\\ST\x81RT"), 0);
  setDataDirectoryItem("C:\\D\x9ANE");
  startUp();
  EXPECT_TRUE(takeBoxes().empty());
  EXPECT_EQ(fm->startUpDirectory(), "C:\\ST\x81RT");
  EXPECT_EQ(currentDirectory(), "C:\\D\x9ANE");
  // Checks the real working directory of the process, not just the DOS view of it: the two must
  // move together, with the code page 437 name turned into UTF-8 on the way.
  EXPECT_EQ(testsupport::workingDirectory(), (root / "D\xC3\x9CNE").string());
  EXPECT_TRUE(hostExists("D\xC3\x9CNE/COMMENTS.KV"));
  deleteFileManager();
  EXPECT_TRUE(takeBoxes().empty());
  EXPECT_EQ(testsupport::workingDirectory(), (root / "st\xC3\xBCrt").string());
}

TEST_F(StartUpTest, TheDefaultDataDirectoryOfAProgramAtALongPathIsEnteredWhole) {
  // km installed deeper than the configuration's 80-byte field can name: its default data
  // directory KM beside it is entered as it is, not cut.
  const std::string deep = "INSTALLED-PROGRAMS/HF-TRANSCEIVERS/CHANNEL-PROGRAMMER-FOR-THE-WORKSHOP/VERSION-3";
  std::filesystem::create_directories(root / deep / "KM");
  std::string dosDir = "C:\\" + deep;
  for (char& c : dosDir)
    if (c == '/') c = '\\';
  std::string whole = dosDir + "\\KM";
  for (char& c : whole) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Guards the premise of the test. The field holds 79 characters and a terminating zero, and this
  // path has 86, so a copy that went through the field would lose its end.
  ASSERT_GT(whole.size(), 79u);
  // The configuration is replaced before startUp(), and item 0 is left unset in the new one so
  // that the default beside the program file applies. TearDown deletes whichever object configFile
  // points to at the end.
  delete configFile;
  configFile = new ConfigFile((dosDir + "\\km").c_str());
  startUp();
  EXPECT_TRUE(takeBoxes().empty());
  EXPECT_EQ(fm->dataDirectory(), whole);
  EXPECT_EQ(currentDirectory(), whole);
  ASSERT_NE(commentIndex, nullptr);
  EXPECT_TRUE(hostExists(deep + "/KM/COMMENTS.KV"));
}

// An unknown directory on a mapped drive gives one box. An unmapped drive gives two, because the
// failed drive change does not stop the attempt to change the directory. In both cases the
// operator stays where the program was started.
TEST_F(StartUpTest, ADataDirectoryThatCannotBeEnteredIsReported) {
  struct Case {
    const char* directory;
    std::vector<std::string> boxes;
  } cases[] = {
      {"C:\\MISSING",
       {"Error: Could not change directory to C:\\MISSING. Please use 'Options, Location of "
        "Files' before loading files."}},
      {"Q:\\DATA",
       {"Error: Could not change to the drive shown in Q:\\DATA. Please use 'Options, Location "
        "of Files' before loading files.",
        "Error: Could not change directory to Q:\\DATA. Please use 'Options, Location of Files' "
        "before loading files."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory);
    // Every case starts from a new file manager in C:\START. The old one must go first, since its
    // destructor changes drive and directory itself and would otherwise undo the two calls below.
    deleteFileManager();
    dos::setCurrentDrive(3);
    dos::changeDirectory("C:\\START");
    fm = new FileManager;
    fileManager = fm;
    setDataDirectoryItem(c.directory);
    // The boxes run modally inside startUp(), so their answers have to be in the script
    // beforehand, one OK for each expected box.
    for (std::size_t i = 0; i < c.boxes.size(); ++i) ok();
    startUp();
    EXPECT_EQ(takeBoxes(), c.boxes);
    EXPECT_EQ(dos::currentDrive(), 3);
    EXPECT_EQ(currentDirectory(), "C:\\START");
  }
}

TEST_F(StartUpTest, TheDestructorReportsAStartUpDirectoryThatIsGone) {
  std::filesystem::create_directories(root / "GONE");
  ASSERT_EQ(dos::changeDirectory("C:\\GONE"), 0);
  startUp();
  // The directory can be removed now because start-up has moved the process to C:\DATA. It is
  // still remembered as the place to return to, so the failure appears in the destructor.
  std::filesystem::remove(root / "GONE");
  // Must be queued before the delete, as the error box is modal and opens inside the destructor.
  ok();
  deleteFileManager();
  EXPECT_EQ(takeBoxes(), (std::vector<std::string>{"Error: Could not change directory to C:\\GONE."}));
}

// --- Location of Files ----------------------------------------------------------------------

using LocationTest = FileManagerTest;

TEST_F(LocationTest, AnExistingDirectoryBecomesTheDataDirectoryWithItsOwnIndex) {
  std::filesystem::create_directories(root / "OTHER");
  startUp();
  // The line shows the data directory; Ctrl-Y empties it before the new one is typed.
  type("");
  // The script runs in the order it was pushed: the note from type(""), Ctrl-Y, the new path and
  // Enter. Without the Ctrl-Y the old directory would not be emptied from the line first.
  hb->pushKey(kbCtrlY);
  hb->pushKeys("C:\\OTHER\r");
  fm->locationDialog();
  EXPECT_EQ(takeBoxes(), (std::vector<std::string>{"Location of Channel Data Files [C:\\DATA]"}));
  EXPECT_EQ(fm->dataDirectory(), "C:\\OTHER");
  EXPECT_EQ(currentDirectory(), "C:\\OTHER");
  EXPECT_EQ(dataDirectoryItem(), "C:\\OTHER");
  // The new directory is set in the configuration in memory and marked as changed; the dialog
  // itself has not yet written it out.
  EXPECT_TRUE(configFile->isDirty());
  ASSERT_NE(commentIndex, nullptr);
  EXPECT_EQ(commentIndex->indexPath(), "C:\\OTHER\\COMMENTS.KV");
}

TEST_F(LocationTest, CancelAndAMissingDirectoryThatIsNotCreatedChangeNothing) {
  startUp();
  // The first dialog is left with Esc and has no note pushed for it, so both entries expected in
  // the boxes come from the second dialog and its question.
  hb->pushKey(kbEsc);
  fm->locationDialog();
  type("");
  hb->pushKey(kbCtrlY);
  hb->pushKeys("C:\\NEW\r");
  no();
  fm->locationDialog();
  EXPECT_EQ(takeBoxes(), (std::vector<std::string>{
                             "Location of Channel Data Files [C:\\DATA]",
                             "Confirm: Directory C:\\NEW does not exist. Do you want to create it?"}));
  EXPECT_FALSE(hostExists("NEW"));
  EXPECT_EQ(fm->dataDirectory(), "C:\\DATA");
  EXPECT_EQ(currentDirectory(), "C:\\DATA");
  EXPECT_EQ(dataDirectoryItem(), "C:\\DATA");
}

TEST_F(LocationTest, AMissingPathIsCreatedPieceByPiece) {
  startUp();
  hb->pushKey(kbCtrlY);
  hb->pushKeys("C:\\NEW\\SUB\\DEEP\r");
  // Answers the question whether to create the directory; the OK after it closes the success
  // message. The dialog's own title is missing from the expected boxes because type() was not
  // used.
  yes();
  ok();
  fm->locationDialog();
  EXPECT_EQ(takeBoxes(),
            (std::vector<std::string>{
                "Confirm: Directory C:\\NEW\\SUB\\DEEP does not exist. Do you want to create it?",
                "Information: Directory created successfully."}));
  EXPECT_TRUE(std::filesystem::is_directory(host("NEW/SUB/DEEP")));
  EXPECT_EQ(fm->dataDirectory(), "C:\\NEW\\SUB\\DEEP");
  EXPECT_EQ(currentDirectory(), "C:\\NEW\\SUB\\DEEP");
  EXPECT_EQ(dataDirectoryItem(), "C:\\NEW\\SUB\\DEEP");
}

TEST_F(LocationTest, ADirectoryThatCannotBeCreatedIsReportedAndNotTaken) {
  // A plain file stands where the path needs a directory, so C:\FILE\SUB cannot be made however
  // often it is tried.
  writeHost("FILE", std::string("in the way"));
  startUp();
  hb->pushKey(kbCtrlY);
  hb->pushKeys("C:\\FILE\\SUB\r");
  yes();
  ok();
  fm->locationDialog();
  const auto b = takeBoxes();
  ASSERT_EQ(b.size(), 2u);
  // rfind with start position 0 tests for a prefix. The reason that follows the fixed text depends
  // on the error and is left open.
  EXPECT_EQ(b[1].rfind("Information: Directory C:\\FILE\\SUB could not be created. ", 0), 0u) << b[1];
  EXPECT_EQ(fm->dataDirectory(), "C:\\DATA");
  EXPECT_EQ(dataDirectoryItem(), "C:\\DATA");
}

TEST_F(LocationTest, ARelativeDirectoryIsKeptInFull) {
  std::filesystem::create_directories(root / "DATA" / "SUB");
  startUp();
  hb->pushKey(kbCtrlY);
  // SUB is resolved against the current directory C:\DATA, giving C:\DATA\SUB. Kept as typed, it
  // would mean another place as soon as the current directory had moved into it.
  hb->pushKeys("SUB\r");
  fm->locationDialog();
  EXPECT_EQ(fm->dataDirectory(), "C:\\DATA\\SUB");
  EXPECT_EQ(currentDirectory(), "C:\\DATA\\SUB");
  // A file saved now lands in the new directory, not in a SUB below it.
  ChannelStore::setNumber(0, 0, 5);
  // Shift-Tab moves back to the name line of the Save As dialog. The typed X gets the extension
  // .kvm, and the OK below closes the message that follows.
  hb->pushKey(kbShiftTab);
  hb->pushKeys("X\r");
  ok();
  fm->saveAs();
  EXPECT_TRUE(hostExists("DATA/SUB/X.kvm"));
}

TEST_F(LocationTest, CreateDirectoryPathKeepsTheRootWhole) {
  startUp();
  // Starts at -1 so that the 0 expected afterwards shows that a successful call sets the error
  // itself.
  int error = -1;
  EXPECT_TRUE(FileManager::createDirectoryPath("C:\\A\\B", error));
  EXPECT_EQ(error, 0);
  EXPECT_TRUE(std::filesystem::is_directory(host("A/B")));
  // A bare root has nothing to create and counts as success. Q is not mapped, so there the call
  // fails and reports a nonzero error.
  EXPECT_TRUE(FileManager::createDirectoryPath("C:\\", error));
  EXPECT_FALSE(FileManager::createDirectoryPath("Q:\\X", error));
  EXPECT_NE(error, 0);
}

TEST_F(LocationTest, ATypedUUmlautMakesTheUtf8DirectoryAndAnExistingOneIsFound) {
  startUp();
  // 81h is code page 437's u umlaut; on the host the directory's name is UTF-8 (C3h BCh).
  hb->pushKey(kbCtrlY);
  hb->pushKeys("C:\\DIR \x81\r");
  yes();
  ok();
  fm->locationDialog();
  EXPECT_EQ(takeBoxes(), (std::vector<std::string>{
                             "Confirm: Directory C:\\DIR \x81 does not exist. Do you want to create it?",
                             "Information: Directory created successfully."}));
  EXPECT_TRUE(std::filesystem::is_directory(host("DIR \xC3\xBC")));
  // A directory under the raw byte 81h would mean that the name had reached the host without being
  // translated.
  EXPECT_FALSE(std::filesystem::exists(host("DIR \x81")));
  EXPECT_EQ(fm->dataDirectory(), "C:\\DIR \x81");
  EXPECT_EQ(currentDirectory(), "C:\\DIR \x81");
  EXPECT_EQ(testsupport::workingDirectory(), host("DIR \xC3\xBC").string());
  EXPECT_EQ(dataDirectoryItem(), "C:\\DIR \x81");
  // The index and the files saved now land in it.
  EXPECT_TRUE(std::filesystem::exists(host("DIR \xC3\xBC/COMMENTS.KV")));
  ChannelStore::setNumber(0, 0, 5);
  hb->pushKey(kbShiftTab);
  hb->pushKeys("X\r");
  ok();
  fm->saveAs();
  EXPECT_TRUE(std::filesystem::exists(host("DIR \xC3\xBC/X.kvm")));
  // Drops what saving noted, so that the next comparison sees just the second dialog.
  takeBoxes();

  // A directory that exists under its UTF-8 name is taken without the question.
  std::filesystem::create_directories(host("x-\xC3\xBC"));
  type("");
  hb->pushKey(kbCtrlY);
  // Typed with a capital X while the host has a small one: the existing directory is found
  // regardless of case, and no second one is made beside it.
  hb->pushKeys("C:\\X-\x81\r");
  fm->locationDialog();
  EXPECT_EQ(takeBoxes(), (std::vector<std::string>{"Location of Channel Data Files [C:\\DIR \x81]"}));
  EXPECT_EQ(fm->dataDirectory(), "C:\\X-\x81");
  EXPECT_EQ(testsupport::workingDirectory(), host("x-\xC3\xBC").string());
  EXPECT_FALSE(std::filesystem::exists(host("X-\x81")));
}

TEST_F(LocationTest, ADirectoryNameWithACharacterDosRefusesIsNotCreated) {
  // The refused character is in the last piece of most paths, but in A|B\SUB it is in the middle
  // one. TMP itself is a valid name and does not exist, so it would be left behind if pieces were
  // created before the whole path was checked.
  const char* paths[] = {"C:\\TMP\\KC*D", "C:\\TMP\\K?", "C:\\TMP\\A|B\\SUB", "C:\\TMP\\A<B", "C:\\TMP\\A>B",
                         "C:\\TMP\\A\"B", "C:\\TMP\\A+B", "C:\\TMP\\A;B", "C:\\TMP\\[AB]"};
  startUp();
  for (const char* path : paths) {
    SCOPED_TRACE(path);
    hb->pushKey(kbCtrlY);
    hb->pushKeys(std::string(path) + "\r");
    yes();
    ok();
    fm->locationDialog();
    EXPECT_EQ(takeBoxes(),
              (std::vector<std::string>{
                  std::string("Confirm: Directory ") + path + " does not exist. Do you want to create it?",
                  std::string("Information: Directory ") + path + " could not be created. Path not found."}));
    // Nothing is made, not even the directories on the way.
    EXPECT_FALSE(std::filesystem::exists(host("TMP")));
    EXPECT_EQ(fm->dataDirectory(), "C:\\DATA");
    EXPECT_EQ(currentDirectory(), "C:\\DATA");
    EXPECT_EQ(dataDirectoryItem(), "C:\\DATA");
  }
  int error = 0;
  // C:\DATA exists here, so the path-not-found error comes from the asterisk and not from a
  // missing parent.
  EXPECT_FALSE(FileManager::createDirectoryPath("C:\\DATA\\KC*D", error));
  EXPECT_EQ(error, dos::kErrPathNotFound);
  // A blank and a dot are letters of a directory name.
  EXPECT_TRUE(FileManager::createDirectoryPath("C:\\MY DIR\\KM.DIR", error));
  EXPECT_TRUE(std::filesystem::is_directory(host("MY DIR/KM.DIR")));
}

// --- DOS shell ------------------------------------------------------------------------------

TEST_F(LocationTest, DosShellRunsTheCommandProcessorAndComesBackToTheDataDirectory) {
  const std::string script = (root / "shell.sh").string();
  {
    // The inner block closes the file before the script is run: the text must be written out, and
    // a file still open for writing can be refused for execution.
    std::ofstream f(script);
    f << "#!/bin/sh\necho \"args=$#\" > " << (root / "shell.log").string() << "\n";
  }
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  ScopedEnv comspec("COMSPEC", script.c_str());
  startUp();
  // The operator's shell moved the drive's directory; the file manager comes back.
  ASSERT_EQ(dos::changeDirectory("C:\\START"), 0);
  // The reminder goes to standard output, not to the headless screen, and has to be captured
  // there.
  testing::internal::CaptureStdout();
  sendCommand(fm, cmDosShell);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Remember to type EXIT to return to KV!!!!"), std::string::npos);
  // The script logs its argument count. Zero means that the command processor was started plain,
  // as for an interactive session.
  EXPECT_EQ(readHost("shell.log"), "args=0\n");
  // The screen is given up once for the shell and taken back once; a missing resume would leave
  // the program without its display.
  EXPECT_EQ(hb->suspends(), 1);
  EXPECT_EQ(hb->resumes(), 1);
  EXPECT_EQ(currentDirectory(), "C:\\DATA");
  EXPECT_TRUE(takeBoxes().empty());
}

// --- routing --------------------------------------------------------------------------------

TEST_F(LocationTest, CommandsAreCarriedOutAndClearedOthersPass) {
  startUp();
  // In "print:160:|" the colon after the number shows that a list file record was passed, and the
  // empty text on both sides of the bar that its name and comment are empty. Clearing the file
  // name sends the editor its command first and then two empty strings, not null pointers, to the
  // information line.
  struct Case {
    ushort what;
    ushort command;
    bool cleared;
    std::vector<std::string> log;
  } cases[] = {
      {evCommand, cmPrint, true, {"print:160:|"}},
      {evCommand, cmProgrammed, true, {"print:163:|"}},
      {evCommand, cmClearFileName, true, {"editor:202", "name:", "comment:"}},
      {evCommand, cmTestFrequencies, false, {}},
      {evCommand, cmSpoolTick, false, {}},
      {evBroadcast, cmPrint, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // A new event for every case, because a handled one is turned into evNothing. handleEvent is
    // called directly so that this change can be seen afterwards.
    TEvent e;
    e.what = c.what;
    e.message = MessageEvent{c.command, nullptr};
    fm->handleEvent(e);
    EXPECT_EQ(e.what == evNothing, c.cleared);
    EXPECT_EQ(takeLog(), c.log);
  }
}

TEST_F(LocationTest, MergeRunsTheCopyAndMoveScreenOverTheDesktop) {
  startUp();
  TRect seen;
  // The hook is a static member that outlives this test's local variable, which the lambda holds
  // by reference; TearDown sets it back to null.
  FileManager::makeCopyMoveScreen = [&seen](const TRect& r) {
    seen = r;
    auto* screen = new TDialog(r, "Copy");
    return static_cast<TView*>(screen);
  };
  answer(cmCancel);
  sendCommand(fm, cmMergeLists);
  EXPECT_EQ(takeBoxes(), (std::vector<std::string>{"Copy"}));
  // The copy and move screen gets 80 columns and 23 rows, counted from the desktop's own corner;
  // the right and bottom edges are exclusive.
  EXPECT_TRUE(seen == TRect(0, 0, 80, 23));
}

}  // namespace
}  // namespace kmfm

namespace kmfm {
namespace {

TEST_F(LocationTest, ALongDirectoryIsShownWholeAndKeptWhenTheDialogIsConfirmed) {
  const std::string rel = "DATA/A_LONG_NAME/OF_NESTED/DIRECTORIES/FOR_THE/CHANNEL_FILES";
  std::filesystem::create_directories(root / rel);
  const std::string dir = "C:\\DATA\\A_LONG_NAME\\OF_NESTED\\DIRECTORIES\\FOR_THE\\CHANNEL_FILES";
  // The path has 63 characters: longer than the 39 the line shows at once, yet within the 79 the
  // configuration item can hold.
  ASSERT_GT(dir.size(), 39u);
  setDataDirectoryItem(dir);
  startUp();
  // Enter without any editing. Confirming takes the directory back from the line, so a line that
  // had cut the path would now store the shortened one.
  type("\r");
  fm->locationDialog();
  EXPECT_EQ(takeBoxes(), (std::vector<std::string>{"Location of Channel Data Files [" + dir + "]"}));
  EXPECT_EQ(fm->dataDirectory(), dir);
  EXPECT_EQ(dataDirectoryItem(), dir);
}

}  // namespace
}  // namespace kmfm

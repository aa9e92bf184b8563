// The print manager: what a print asks, the spool ring and its idle passes to the printer
// ports and the print file, the failures, print after programming and the "Printer Options"
// dialog with the configuration items it writes.
#include "app/print_manager.h"

#include <cstring>

#include <cstddef>

#include "app/commands.h"
#include "app/file_manager.h"
#include "platform/screen/keys.h"
#include "print_fixture.h"

namespace {

using namespace printtest;

// The framework's own longest idle sleep, before a fixture sets another.
const int kDefaultIdleWaitMs = TProgram::idleWaitMs;

// The expected message boxes, word for word: the tests compare the text the sink received with
// these in full, so a change of wording in the print manager has to be made here too.
constexpr const char* kNoDeviceText =
    "You have specified that you do not want to print to any device in the Printer Options screen. "
    "No print will occur.";
constexpr const char* kRingFullText =
    "Too many printouts have been sent to the printer. Try printing this again when current printouts "
    "have finished.";
constexpr const char* kPrinterFailedText =
    "Your printer is off-line, out of paper or has failed. Correct the problem, re-align your paper and "
    "try again.";

// The file manager hands over its record of the main list's file: the name field first, the
// comment 128 bytes behind it.
static_assert(offsetof(FileManager::ListFile, name) == 0);
// Together with the check of the name's offset this ties the hand-built FileRecord below to the
// real record: the print manager gets both through an untyped pointer, so the compiler would not
// notice a layout that moved.
static_assert(offsetof(FileManager::ListFile, comment) == kPrintNameField);
static_assert(sizeof(FileManager::ListFile::comment) == kPrintCommentField);

// The same record built by hand: a 128-byte name field, then the comment.
struct FileRecord {
  // All zero at first, so a name or comment shorter than its field is terminated by the bytes left
  // behind it.
  unsigned char bytes[128 + 40] = {};
  FileRecord(const std::string& name, const std::string& comment) {
    // The copy is cut at the field's width. A name of 128 characters or more fills the field and
    // leaves no terminator.
    std::memcpy(bytes, name.data(), std::min<std::size_t>(name.size(), 128));
    std::memcpy(bytes + 128, comment.data(), std::min<std::size_t>(comment.size(), 40));
  }
};

// Owns the print manager under test and records its message boxes. A test sets the options, sends
// commands as events and then looks at the fake printers, the print file or the ring itself.
class PrintManagerTest : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    // The sink stands in for the modal box: it notes what would be shown and returns the prepared
    // answer at once, so no key has to be scripted for it.
    PrintManager::messageSink = [this](const std::string& text, ushort options, ushort helpCtx) {
      boxes.push_back(Box{text, options, helpCtx});
      return answer;
    };
  }
  void TearDown() override {
    // The manager goes before the base fixture is torn down, and while the sink can still take a
    // message from it.
    pm.reset();
    // The sink is static and its closure holds this fixture's address, so it must not outlive the
    // test.
    PrintManager::messageSink = nullptr;
    PrintTest::TearDown();
  }
  // A print manager that asks nothing: comments printed, no file comment, no prompts.
  PrintManager& quiet(std::int16_t device) {
    // A manager that exists already is kept, so a second call in a loop resets these options but
    // not the ring or the spooling state.
    make();
    pm->device = device;
    // For the two comment options 0 means print, 1 means leave out and 2 means ask.
    pm->channelComments = 0;
    pm->fileComments = 1;
    // The prompts run the other way from what one may expect: 0 asks the question and 1 suppresses
    // it.
    pm->promptSerial = pm->promptOrder = pm->promptCallSign = 1;
    return *pm;
  }
  PrintManager& make() {
    // Created on first use, because the constructor reads the configuration and initialises the
    // printer: a test that needs certain items sets them before its first call of make, quiet or
    // command.
    if (!pm) pm = std::make_unique<PrintManager>();
    return *pm;
  }
  // Tells whether the manager consumed the event, which it shows by turning it into evNothing.
  bool command(ushort c, void* info = nullptr) {
    TEvent e;
    e.what = evCommand;
    e.message.command = c;
    e.message.infoPtr = info;
    // With a dialog open this call returns only once the dialog is closed, so keys and checks for
    // it are pushed to the script beforehand.
    make().handleEvent(e);
    return e.what == evNothing;
  }
  // Idle passes until the printout is out (at most `limit`).
  int spoolAll(int limit = 100000) {
    int passes = 0;
    // The limit ends the loop if the spooler never finishes, so that the test fails in its
    // expectations and does not hang. The manager must exist already.
    while (pm->isSpooling() && passes < limit) {
      command(cmSpoolTick);
      ++passes;
    }
    return passes;
  }
  // Empties the ring directly, past the printer and the print file. It does not end the spooling
  // state: isSpooling stays true afterwards until a pass finds nothing to send.
  std::string drain() {
    std::string out(PrintManager::kRingSize, '\0');
    // Cut to the count that dequeue reports, since the buffer was made as large as the whole ring.
    out.resize(std::size_t(pm->dequeue(out.data(), PrintManager::kRingSize)));
    return out;
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> t;
    for (const Box& b : boxes) t.push_back(b.text);
    return t;
  }
  static std::string crlf(const std::string& s) {
    std::string out;
    for (char c : s) {
      // What a printer port gets for text that the ring holds with bare line feeds: "a\nb" becomes
      // "a\r\nb".
      if (c == '\n') out += '\r';
      out += c;
    }
    return out;
  }

  std::unique_ptr<PrintManager> pm;
  std::vector<Box> boxes;
  // Returned by every box until a test changes it.
  ushort answer = cmOK;
};

// The printout of a main list without channels, with nothing filled in. It has the 5720 heading,
// so tests that print it clear DOMESTIC first; with DOMESTIC set to NO the 5860 heading is
// expected.
const std::string kEmptyList = standardPrintout(Ident{}, kHeader5720, {});

TEST_F(PrintManagerTest, ReadsTheConfigurationAndInitialisesItsPrinter) {
  ScopedEnv domestic("DOMESTIC", nullptr);
  startConfig();
  const std::int16_t lpt2Device = 1, card = 1, never = 1;
  // Item 1 is the device, 9 the print format, 7 the print after programming and 10 the print file
  // name. They are set before make, which reads them.
  configFile->set(1, &lpt2Device);
  configFile->set(9, &card);
  configFile->set(7, &never);
  char name[80] = "D:\\LISTS\\OUT.TXT";
  configFile->set(10, name);
  make();
  EXPECT_EQ(pm->device, 1);
  EXPECT_EQ(pm->printFormat, 1);
  EXPECT_EQ(pm->printWhenProgramming, 1);
  // Neither comment option was set above, so these two are the values a fresh configuration
  // supplies.
  EXPECT_EQ(pm->channelComments, 0);
  EXPECT_EQ(pm->fileComments, 1);
  EXPECT_STREQ(pm->printFileName, "D:\\LISTS\\OUT.TXT");
  // Only the port that was chosen is initialised; the other printer is left alone.
  EXPECT_EQ(lpt2.inits, 1);
  EXPECT_EQ(lpt1.inits, 0);
  EXPECT_FALSE(pm->isSpooling());
}

TEST_F(PrintManagerTest, CommandsAreClearedOthersPassUntouched) {
  quiet(PrintManager::none);
  // An idle tick is consumed even when there is nothing to send.
  EXPECT_TRUE(command(cmSpoolTick));
  // cmPrint is not this manager's command and stays in the event for another handler; printing
  // starts with cmPrintList.
  EXPECT_FALSE(command(cmPrint));
  TEvent key;
  key.what = evKeyDown;
  pm->handleEvent(key);
  EXPECT_EQ(key.what, evKeyDown);
}

TEST_F(PrintManagerTest, DeviceNoneQueuesNothing) {
  quiet(PrintManager::none);
  EXPECT_TRUE(command(cmPrintList));
  ASSERT_EQ(texts(), std::vector<std::string>{kNoDeviceText});
  EXPECT_EQ(boxes[0].options, mfError | mfOKButton);
  // The device is checked before anything is put in the ring, so the refused print leaves nothing
  // behind.
  EXPECT_EQ(pm->queued(), 0);
  EXPECT_FALSE(pm->isSpooling());
}

TEST_F(PrintManagerTest, ThreeCharactersPerIdlePassAsCrLfToTheLpt) {
  ScopedEnv domestic("DOMESTIC", nullptr);
  quiet(PrintManager::lpt2);
  command(cmPrintList);
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(pm->isSpooling());
  EXPECT_EQ(pm->queued(), int(kEmptyList.size()));
  command(cmSpoolTick);
  // The three are counted as ring characters. A line feed is one of them, although two bytes go to
  // the port for it.
  EXPECT_EQ(pm->queued(), int(kEmptyList.size()) - 3);
  EXPECT_EQ(lpt2.printed, kEmptyList.substr(0, 3));
  const int passes = spoolAll();
  // One pass per three characters, and one more that finds the ring empty.
  EXPECT_EQ(passes + 1, int((kEmptyList.size() + 2) / 3) + 1);
  EXPECT_EQ(lpt2.printed, crlf(kEmptyList));
  EXPECT_TRUE(lpt1.printed.empty());
  EXPECT_TRUE(boxes.empty());
}

// In the program's own loop, which otherwise sleeps up to a second between idle passes, the
// printout still goes out three characters a pass at the spooler's pace.
TEST_F(PrintManagerTest, SpoolingKeepsTheIdlePassesComingWhileTheLoopWaitsForInput) {
  ScopedEnv domestic("DOMESTIC", nullptr);
  quiet(PrintManager::lpt2);
  class SpoolingApp : public TApplication {
   public:
    explicit SpoolingApp(PrintManager& manager) : pm_(manager) {}
    void idle() override {
      // The framework's own idle work comes first, then one tick, as the manager gets no idle
      // calls of its own.
      TApplication::idle();
      TEvent e;
      e.what = evCommand;
      e.message.command = cmSpoolTick;
      pm_.handleEvent(e);
    }

   private:
    PrintManager& pm_;
  };
  hb = testsupport::installHeadlessScreen(100000);
  // If the printout or the quit never comes, the loop runs out of script and throws instead of
  // waiting for ever.
  testsupport::throwWhenScriptExhausted(hb);
  // The framework's own long sleep has to be back in force before the loop runs; with a shorter
  // one the timing below would not show that spooling keeps the passes coming.
  TProgram::idleWaitMs = kDefaultIdleWaitMs;
  SpoolingApp loop(*pm);
  command(cmPrintList);
  ASSERT_TRUE(pm->isSpooling());
  const std::uint64_t start = clock->monotonicMs();
  // Rounded up, plus the pass that finds the ring empty: 100 characters give 33 + 2 = 35. A length
  // that divides by three gets one pass to spare.
  const std::uint32_t passesNeeded = std::uint32_t(kEmptyList.size() / 3 + 2);
  // The quit is posted only after all passes had time at the spooler's pace, with 200 ms in hand.
  hb->pushWait(passesNeeded * std::uint32_t(PrintManager::kSpoolPassMs) + 200);
  hb->pushCall([&] { testsupport::postCommand(cmQuit); });
  EXPECT_EQ(loop.run(), cmQuit);
  EXPECT_FALSE(pm->isSpooling());
  EXPECT_EQ(lpt2.printed, crlf(kEmptyList));
  // Loose enough for late passes, tight enough to catch the long sleep: 35 passes may take 700 +
  // 1500 = 2200 ms, while one pass a second would need about 35 seconds.
  EXPECT_LT(clock->monotonicMs() - start, std::uint64_t(passesNeeded) * 20 + 1500);
  // The application is local to this test, so the static pointer must not go on naming a view that
  // ends with it.
  TView::TheTopView = nullptr;
}

TEST_F(PrintManagerTest, PrinterFailureStopsAndDiscardsThePrintout) {
  ScopedEnv domestic("DOMESTIC", nullptr);
  // The second and third states carry a bit that sounds healthy, not busy or selected, beside the
  // error bit; the error bit has to win.
  const struct { const char* what; std::uint8_t status; } failures[] = {
      {"time-out", lpt::kTimeOut}, {"I/O error", lpt::kIoError | lpt::kNotBusy},
      {"out of paper", lpt::kOutOfPaper | lpt::kSelected}};
  for (const auto& f : failures) {
    SCOPED_TRACE(f.what);
    boxes.clear();
    lpt1.printed.clear();
    lpt1.state = lpt::kReady;
    // The same manager serves all rounds, so each one also shows that a new printout starts
    // normally after a failed one.
    quiet(PrintManager::lpt1);
    command(cmPrintList);
    command(cmSpoolTick);
    lpt1.state = f.status;
    command(cmSpoolTick);
    // Three characters from the good pass and one from the bad: the status is judged after a
    // character has been handed over, and the pass stops there without sending its other two.
    EXPECT_EQ(lpt1.printed, kEmptyList.substr(0, 4));
    EXPECT_FALSE(pm->isSpooling());
    EXPECT_EQ(pm->queued(), 0);
    ASSERT_EQ(texts(), std::vector<std::string>{kPrinterFailedText});
    EXPECT_EQ(boxes[0].options, mfError | mfOKButton);
    // The rest was discarded, so a later tick sends nothing, even though the failed printout was
    // never completed.
    command(cmSpoolTick);
    EXPECT_EQ(lpt1.printed.size(), 4u);
  }
  // A busy printer that takes the character is no failure.
  boxes.clear();
  lpt1.printed.clear();
  lpt1.state = lpt::kSelected;
  command(cmPrintList);
  spoolAll();
  EXPECT_EQ(lpt1.printed, crlf(kEmptyList));
  EXPECT_TRUE(boxes.empty());
}

TEST_F(PrintManagerTest, ALineFeedIsSentOnlyAfterItsCarriageReturn) {
  quiet(PrintManager::lpt1);
  ASSERT_TRUE(pm->enqueue("a\nb", 3));
  lpt1.state = lpt::kReady;
  EXPECT_TRUE(pm->sendByte('a'));
  lpt1.state = lpt::kTimeOut;
  // One line feed is two sends. The carriage return goes out, its status is a time-out, and the
  // line feed is held back, which is why the port ends with "\r".
  EXPECT_FALSE(pm->sendByte('\n'));
  EXPECT_EQ(lpt1.printed, "a\r");
}

TEST_F(PrintManagerTest, RingRoomAndWrapAround) {
  ScopedEnv domestic("DOMESTIC", nullptr);
  quiet(PrintManager::lpt1);
  const int size = int(kEmptyList.size());
  std::string filler(PrintManager::kRingSize, 'f');
  // A printout as large as the free room is refused: a full ring would look empty.
  ASSERT_TRUE(pm->enqueue(filler.data(), PrintManager::kRingSize - size));
  command(cmPrintList);
  EXPECT_EQ(texts(), std::vector<std::string>{kRingFullText});
  // A refused printout is refused whole: the filler is still there and no part of the list was
  // added.
  EXPECT_EQ(pm->queued(), PrintManager::kRingSize - size);
  EXPECT_FALSE(pm->isSpooling());
  // One character less and it goes in.
  boxes.clear();
  ASSERT_EQ(pm->dequeue(filler.data(), 1), 1);
  command(cmPrintList);
  EXPECT_TRUE(boxes.empty());
  // One place stays free for good, since equal indexes mean an empty ring; even a single character
  // is now turned away.
  EXPECT_EQ(pm->queued(), PrintManager::kRingSize - 1);
  EXPECT_FALSE(pm->enqueue("x", 1));
  EXPECT_EQ(drain(), std::string(std::size_t(PrintManager::kRingSize - size - 1), 'f') + kEmptyList);
  // The indexes wrap: the text comes out in the order it went in.
  ASSERT_TRUE(pm->enqueue(filler.data(), 32000));
  // Putting in and taking out the same amount leaves the ring empty but moves both indexes on.
  EXPECT_EQ(pm->dequeue(filler.data(), 32000), 32000);
  std::string text(1000, '\0');
  // A running alphabet, unlike the filler of one letter, shows text that comes out displaced or in
  // the wrong order.
  for (int i = 0; i < 1000; ++i) text[std::size_t(i)] = char('A' + i % 26);
  ASSERT_TRUE(pm->enqueue(text.data(), 1000));
  EXPECT_EQ(pm->queued(), 1000);
  EXPECT_EQ(drain(), text);
  // Even an empty ring cannot take its full size, only one character less.
  EXPECT_FALSE(pm->enqueue(filler.data(), PrintManager::kRingSize));
  EXPECT_TRUE(pm->enqueue(filler.data(), PrintManager::kRingSize - 1));
}

TEST_F(PrintManagerTest, PrintingToFileKeepsSingleLineFeedsAndReportsTheFile) {
  ScopedEnv domestic("DOMESTIC", nullptr);
  quiet(PrintManager::file);
  std::strcpy(pm->printFileName, "C:\\LIST.PRN");
  command(cmPrintList);
  // The file is opened when the print is queued, not at the first pass, so a bad name is reported
  // before anything is in the ring.
  EXPECT_TRUE(pm->printFileOpen());
  command(cmSpoolTick);
  // Read back while the file is still open: what a pass writes is in the file at once.
  EXPECT_EQ(readHost("LIST.PRN"), kEmptyList.substr(0, 3));
  spoolAll();
  EXPECT_EQ(readHost("LIST.PRN"), kEmptyList);
  // The pass that finds the ring empty closes the file and then the box names it as ready.
  EXPECT_FALSE(pm->printFileOpen());
  ASSERT_EQ(texts(), std::vector<std::string>{"Your print file output is now ready in C:\\LIST.PRN."});
  EXPECT_EQ(boxes[0].options, mfInformation | mfOKButton);
  EXPECT_TRUE(lpt1.printed.empty());
  // The next print to File starts the file again.
  boxes.clear();
  command(cmPrintList);
  spoolAll();
  EXPECT_EQ(readHost("LIST.PRN"), kEmptyList);
}

TEST_F(PrintManagerTest, ASecondPrintToFileWhileTheFirstIsSentFollowsItInTheSameFile) {
  ScopedEnv domestic("DOMESTIC", nullptr);
  quiet(PrintManager::file);
  std::strcpy(pm->printFileName, "C:\\LIST.PRN");
  command(cmPrintList);
  // Thirty characters are out and the file is still open, so the second print must join it.
  // Opening it again would cut off what was written.
  for (int i = 0; i < 10; ++i) command(cmSpoolTick);
  command(cmPrintList);
  spoolAll();
  EXPECT_EQ(readHost("LIST.PRN"), kEmptyList + kEmptyList);
  // One message for both printouts, as the file is closed once, after the ring has run empty.
  EXPECT_EQ(texts(), std::vector<std::string>{"Your print file output is now ready in C:\\LIST.PRN."});
}

TEST_F(PrintManagerTest, PrintFileFailures) {
  quiet(PrintManager::file);
  std::strcpy(pm->printFileName, "C:\\NODIR\\LIST.PRN");
  command(cmPrintList);
  ASSERT_EQ(boxes.size(), 1u);
  // Searching backwards from position 0 can match only at the start. The cause that follows the
  // prefix comes from the system, so its words are not compared.
  EXPECT_EQ(boxes[0].text.rfind("Your print file, C:\\NODIR\\LIST.PRN, could not be opened: ", 0), 0u)
      << boxes[0].text;
  EXPECT_EQ(boxes[0].text.back(), '.');
  EXPECT_EQ(pm->queued(), 0);
  EXPECT_FALSE(pm->isSpooling());

  // A file that takes no byte: its own message, no printer message, the rest is dropped.
  boxes.clear();
  // This Linux device opens normally but refuses each write as if the disk were full, so the
  // failure comes in the first idle pass and not when the print is queued.
  std::filesystem::create_symlink("/dev/full", root / "FULL.PRN");
  std::strcpy(pm->printFileName, "C:\\FULL.PRN");
  command(cmPrintList);
  ASSERT_TRUE(pm->printFileOpen());
  command(cmSpoolTick);
  EXPECT_EQ(texts(), std::vector<std::string>{"Failed writing to file C:\\FULL.PRN."});
  EXPECT_FALSE(pm->isSpooling());
  EXPECT_EQ(pm->queued(), 0);
  EXPECT_FALSE(pm->printFileOpen());
}

TEST_F(PrintManagerTest, FileNameAndCommentComeFromTheFileManagersRecord) {
  ScopedEnv domestic("DOMESTIC", nullptr);
  quiet(PrintManager::lpt1);
  pm->fileComments = 0;
  FileRecord record("BOAT.kvm", "Fleet of the north");
  command(cmPrintList, record.bytes);
  Ident id;
  id.fileName = "BOAT.kvm";
  id.fileComment = "Fleet of the north";
  EXPECT_EQ(drain(), standardPrintout(id, kHeader5720, {}));
  // Fields without a terminator are read within their fields only.
  std::memset(record.bytes, 'N', sizeof record.bytes);
  command(cmPrintList, record.bytes);
  // The last byte of each field counts as the terminator's place: 128 bytes give 127 characters,
  // and 40 give 39.
  id.fileName = std::string(127, 'N');
  id.fileComment = std::string(39, 'N');
  EXPECT_EQ(drain(), standardPrintout(id, kHeader5720, {}));
  // File comments off: no comment.
  pm->fileComments = 1;
  command(cmPrintList, record.bytes);
  id.fileComment.clear();
  EXPECT_EQ(drain(), standardPrintout(id, kHeader5720, {}));
}

TEST_F(PrintManagerTest, CardFormatFromTheOptions) {
  ScopedEnv domestic("DOMESTIC", "NO");
  quiet(PrintManager::lpt1);
  pm->printFormat = 1;
  // Without a receive frequency the Rx column stays blank in the expected row.
  putChannel(0, 4, {8291, 0}, kNoFrequency, "U", "", "S", "Ship");
  command(cmPrintList);
  EXPECT_EQ(drain(), cardPrintout(Ident{}, kHeader5860, {" 4   8291                  U   S   Ship"}));
}

TEST_F(PrintManagerTest, TheConfirmDialogAsksWhatTheOptionsLeaveOpen) {
  ScopedEnv domestic("DOMESTIC", nullptr);
  startApp();
  make();
  pm->device = PrintManager::lpt1;
  // 2 opens the question in the dialog, for both kinds of comment.
  pm->channelComments = 2;
  pm->fileComments = 2;
  pm->promptSerial = pm->promptOrder = pm->promptCallSign = 0;
  putChannel(0, 1, {2182, 0}, kNoFrequency, "", "E", "S", "Distress");
  std::vector<std::string> labels;
  std::vector<TRect> controls;
  // Runs inside the dialog's own event loop, when it is on the screen but before the keys pushed
  // further down reach it.
  hb->pushCall([&] {
    auto* d = dynamic_cast<TDialog*>(TView::TheTopView);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->title, "Please confirm your print options");
    EXPECT_EQ(d->getBounds(), TRect(0, 0, 80, 23));
    for (TView* v : d->subviews()) {
      if (auto* l = dynamic_cast<TLabel*>(v)) {
        std::string s;
        l->getText(s);
        labels.push_back(s);
      }
      if (dynamic_cast<TRadioButtons*>(v) != nullptr || dynamic_cast<TInputLine*>(v) != nullptr)
        controls.push_back(v->getBounds());
    }
  });
  // Channel comments: No; file comments: Yes; then the three answers.
  hb->pushKey(scr::kbDown);
  hb->pushKey(scr::kbTab);
  hb->pushKey(scr::kbUp);
  hb->pushKey(scr::kbTab);
  hb->pushKeys("A123");
  hb->pushKey(scr::kbTab);
  hb->pushKeys("ord-5");
  hb->pushKey(scr::kbTab);
  hb->pushKeys("VK2ABCDEF");
  hb->pushKey(scr::kbEnter);
  FileRecord record("BOAT", "North");
  command(cmPrintList, record.bytes);
  EXPECT_EQ(labels, (std::vector<std::string>{"Do you want to print channel comments?",
                                              "Do you want to print file comments?", "Serial number?",
                                              "Order number?", "Call Sign?"}));
  EXPECT_EQ(controls, (std::vector<TRect>{TRect(45, 2, 55, 4), TRect(45, 5, 55, 7), TRect(45, 8, 55, 9),
                                          TRect(45, 10, 55, 11), TRect(45, 12, 55, 13)}));
  // Nine characters were typed for the call sign, but its field takes seven: VK2ABCDEF is kept as
  // VK2ABCD.
  Ident id{"A123", "ord-5", "VK2ABCD", "BOAT", "North"};
  // The channel is listed but its comment, Distress, is missing, because channel comments were
  // answered with No.
  EXPECT_EQ(drain(), standardPrintout(id, kHeader5720, {" 1   2182                  E   S   "}));
  // Taking the text out of the ring did not end the printout; that is left to the next pass.
  EXPECT_TRUE(pm->isSpooling());
}

TEST_F(PrintManagerTest, OnlyTheOpenQuestionsAreAskedAndCancelQueuesNothing) {
  startApp();
  quiet(PrintManager::lpt1);
  pm->promptOrder = 0;
  std::vector<TRect> controls;
  hb->pushCall([&] {
    auto* d = dynamic_cast<TDialog*>(TView::TheTopView);
    ASSERT_NE(d, nullptr);
    for (TView* v : d->subviews())
      if (dynamic_cast<TInputLine*>(v) != nullptr || dynamic_cast<TRadioButtons*>(v) != nullptr)
        controls.push_back(v->getBounds());
  });
  hb->pushKeys("123");
  hb->pushKey(scr::kbEsc);
  command(cmPrintList);
  // The questions asked are laid out from the top: alone, the order number stands in row 2, not in
  // row 10 where it is when all five are asked.
  EXPECT_EQ(controls, std::vector<TRect>{TRect(45, 2, 55, 3)});
  EXPECT_EQ(pm->queued(), 0);
  EXPECT_FALSE(pm->isSpooling());
  EXPECT_TRUE(boxes.empty());
}

TEST_F(PrintManagerTest, PrintAfterProgramming) {
  ScopedEnv domestic("DOMESTIC", nullptr);
  // The options are 0 for yes, 1 for no and 2 for ask. In the first two cases the answer plays no
  // part, as no box appears.
  const struct { const char* what; std::int16_t option; ushort answer; bool asks; bool prints; } cases[] = {
      {"yes", 0, cmOK, false, true},
      {"no", 1, cmOK, false, false},
      {"ask, yes", 2, cmYes, true, true},
      {"ask, no", 2, cmNo, true, false},
      {"ask, escape", 2, cmCancel, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.clear();
    answer = c.answer;
    quiet(PrintManager::lpt1).printWhenProgramming = c.option;
    // Throws away what the round before queued; the ring is shared by all cases and would
    // otherwise spoil the comparison at the end.
    drain();
    // The command is consumed in each case, also when nothing is printed.
    EXPECT_TRUE(command(cmPrintAfterProgramming));
    if (c.asks) {
      ASSERT_EQ(texts(), std::vector<std::string>{"Do you wish to print the channel list now?"});
      EXPECT_EQ(boxes[0].options, mfConfirmation | mfYesButton | mfNoButton);
      EXPECT_EQ(boxes[0].helpCtx, hcDialog);
    } else {
      EXPECT_TRUE(boxes.empty());
    }
    EXPECT_EQ(drain(), c.prints ? kEmptyList : "");
  }
}

class PrinterOptionsTest : public PrintManagerTest {
 protected:
  std::int16_t item(int n) {
    // A value that none of the printer items is expected to hold, so an item that was not
    // delivered shows up.
    std::int16_t v = -1;
    configFile->get(n, &v);
    return v;
  }
  std::string nameItem() {
    char name[80] = {};
    configFile->get(10, name);
    // Bounded by the buffer, as a name that fills it would have no terminator.
    return std::string(name, strnlen(name, sizeof name));
  }
};

TEST_F(PrinterOptionsTest, TheDialogWritesThePrinterItems) {
  startApp();
  startConfig();
  const std::int16_t card = 1;
  // Set before make, so the manager starts with the card format. The dialog does not show that
  // choice and must still keep it.
  configFile->set(9, &card);
  // Saved here so that the dirty flag checked below can come only from the dialog.
  configFile->save();
  make();
  std::vector<TView*> reached;
  TView* formatButtons = nullptr;
  bool formatVisible = true;
  hb->pushCall([&] {
    auto* d = dynamic_cast<TDialog*>(TView::TheTopView);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->title, "Printer Options");
    EXPECT_EQ(d->getBounds(), TRect(0, 0, 80, 23));
    for (TView* v : d->subviews()) {
      auto* r = dynamic_cast<TRadioButtons*>(v);
      // The views have no names, so the format buttons are recognised by their two entries and the
      // first one's text.
      if (r != nullptr && r->itemCount() == 2 && r->itemText(0) == "Standard") {
        formatButtons = r;
        formatVisible = (r->state & sfVisible) != 0;
      }
    }
    // The starting point of the round: the device buttons, which have the focus when the dialog
    // opens.
    reached.push_back(d->current);
  });
  // Device: File (from LPT1), then round the whole dialog with Tab to the file name.
  hb->pushKey(scr::kbDown);
  hb->pushKey(scr::kbDown);
  // Ten controls can take the focus: the file name, six groups of buttons, Ok, Cancel and
  // the device; ten Tabs come back to the device.
  for (int i = 0; i < 10; ++i) {
    hb->pushKey(scr::kbTab);
    // Noted after each Tab. With the starting point that makes 11 entries, the last of which must
    // be the first again.
    hb->pushCall([&] { reached.push_back(static_cast<TGroup*>(TView::TheTopView)->current); });
  }
  hb->pushKey(scr::kbTab);  // the file name (after the device buttons)
  hb->pushKeys("C:\\LISTS\\KM.PRN");
  hb->pushKey(scr::kbTab);  // prompt for a serial number: No
  hb->pushKey(scr::kbDown);
  hb->pushKey(scr::kbEnter);
  command(cmPrinterOptions);
  ASSERT_NE(formatButtons, nullptr);
  EXPECT_FALSE(formatVisible);
  // A hidden group must not take the focus either, or the operator would land on something that
  // cannot be seen.
  for (TView* v : reached) EXPECT_NE(v, formatButtons);
  ASSERT_EQ(reached.size(), 11u);
  EXPECT_EQ(reached.front(), reached.back());
  EXPECT_EQ(pm->device, PrintManager::file);
  EXPECT_STREQ(pm->printFileName, "C:\\LISTS\\KM.PRN");
  EXPECT_EQ(pm->promptSerial, 1);
  EXPECT_EQ(pm->printFormat, 1);
  EXPECT_TRUE(configFile->isDirty());
  // Two steps down from LPT1, which is 0, lead to 2, the value for File.
  EXPECT_EQ(item(1), 2);
  EXPECT_EQ(item(2), 0);
  EXPECT_EQ(item(3), 1);
  EXPECT_EQ(item(4), 1);
  EXPECT_EQ(item(5), 0);
  EXPECT_EQ(item(6), 0);
  EXPECT_EQ(item(7), 2);
  // Still the card format from the start: accepting the dialog does not reset the hidden choice to
  // Standard.
  EXPECT_EQ(item(9), 1);
  EXPECT_EQ(nameItem(), "C:\\LISTS\\KM.PRN");
}

TEST_F(PrinterOptionsTest, LongFileNamesStopAtTheConfigurationsRoom) {
  startApp();
  startConfig();
  make();
  hb->pushKey(scr::kbTab);
  hb->pushKeys("C:\\" + std::string(120, 'L'));
  hb->pushKey(scr::kbEnter);
  command(cmPrinterOptions);
  // The item has 80 bytes including the terminator, so of the 123 characters typed the first 3 +
  // 76 = 79 are kept and the others are dropped.
  const std::string expected = "C:\\" + std::string(76, 'L');
  EXPECT_EQ(std::string(pm->printFileName), expected);
  EXPECT_EQ(nameItem(), expected);
}

TEST_F(PrinterOptionsTest, CancelChangesNothing) {
  startApp();
  startConfig();
  make();
  // Taken from the manager, so the test does not depend on what the default name is.
  const std::string before = pm->printFileName;
  // Moves the choice to another device inside the dialog only; Esc must drop it before it reaches
  // the manager or the configuration.
  hb->pushKey(scr::kbDown);
  hb->pushKey(scr::kbEsc);
  command(cmPrinterOptions);
  EXPECT_EQ(pm->device, PrintManager::lpt1);
  EXPECT_EQ(std::string(pm->printFileName), before);
  EXPECT_FALSE(configFile->isDirty());
  EXPECT_EQ(item(1), 0);
}

}  // namespace

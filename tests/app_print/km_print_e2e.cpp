// km as main builds it, with the real file manager and print manager: File, Print asks its
// questions, and the idle passes send the main list to LPT1 (here a file named by DOS_LPT1)
// with carriage returns before the line feeds, while the program stays responsive.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/file_manager.h"
#include "app/print_manager.h"
#include "platform/printer/printer.h"
#include "tests/app/km_fixture.h"
#include "tests/support/headless_fixture.h"
#include "tests/support/scoped_env.h"

namespace {

class KmPrinting : public kmtest::KmTest {
 protected:
  void answer(ushort command) {
    testsupport::answerWhenReached(hb, command, [this] { titles.push_back(testsupport::topWindowTitle()); });
  }
  std::vector<std::string> titles;
};

TEST_F(KmPrinting, FilePrintGoesToLpt1InIdlePasses) {
  ASSERT_EQ(::mkdir((dir + "/KM").c_str(), 0755), 0);
  const std::string lpt1 = dir + "/lpt1.out";
  testsupport::ScopedEnv env("DOS_LPT1", lpt1.c_str());
  testsupport::ScopedEnv model("DOMESTIC", nullptr);
  lpt::resetPrinterPorts();

  KmParts parts = standardParts();
  const KmParts recording = recordingParts();
  parts.makeFileManager = [] { return static_cast<CommandHandler*>(new FileManager); };
  // No serial port here: the link is a stand-in.
  parts.makeTransceiverLink = recording.makeTransceiverLink;
  parts.freeHeap = recording.freeHeap;
  parts.overlay = recording.overlay;

  std::size_t printedWhileWaiting = 0;
  hb->pushCall([] { kmtest::KmTest::post(cmPrint); });  // File, Print
  hb->pushMouseMove(0, 24, 0);
  hb->pushCall([this] {
    auto* top = dynamic_cast<TWindow*>(TView::TheTopView);
    titles.push_back(top != nullptr ? top->title : "<nothing modal>");
  });
  hb->pushKey(kbEnter);  // Please confirm your print options: no numbers, no call sign
  hb->pushWait(200);
  hb->pushCall([&] {
    std::ifstream f(lpt1, std::ios::binary);
    printedWhileWaiting = std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()).size();
  });
  hb->pushWait(20000);
  hb->pushKey(kbAltQ);
  answer(cmYes);  // Are you sure you want to leave KV?
  testing::internal::CaptureStdout();
  try {
    runKm(parts);
  } catch (...) {
    testing::internal::GetCapturedStdout();
    throw;
  }
  testing::internal::GetCapturedStdout();
  lpt::resetPrinterPorts();

  EXPECT_EQ(titles, (std::vector<std::string>{"Please confirm your print options", "Confirm"}));
  std::ifstream f(lpt1, std::ios::binary);
  const std::string printed((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // Part of it after a few passes, all of it in the end.
  EXPECT_GT(printedWhileWaiting, 0u);
  EXPECT_LT(printedWhileWaiting, printed.size());
  const std::string margin(10, ' ');
  const std::string head = margin + std::string(13, ' ') + "KV for 5720/5860 Tcvr Channel File Printout\r\n" + margin +
                           std::string(13, ' ') + std::string(43, '-') + "\r\n" + margin + "Serial No.: " +
                           std::string(8, ' ') + "    Order No.: " + std::string(16, ' ') + "   Call sign: \r\n" +
                           margin + "Ch  Tx/Rx kHz   Rx kHz  Opt E Sel  Comment\r\n" + margin + "Filename: " +
                           std::string(8, ' ') + "  File comment: \r\n" + margin + "S/w:     Printed ";
  ASSERT_GE(printed.size(), head.size() + 24 + 5);
  EXPECT_EQ(printed.substr(0, head.size()), head);
  EXPECT_EQ(printed.substr(head.size() + 24), "\r\n\r\n\f");
}

}  // namespace

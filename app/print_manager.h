// PrintManager: prints the main channel list and runs the "Printer Options" dialog.
//
// A print asks what the printer options leave open, has the list formatted into the text
// buffer and queues the text in the spool ring; every idle pass (cmSpoolTick) then sends up to
// three characters to LPT1 or LPT2 or into the print file, so the operator goes on working
// while the list prints. After a successful programming of the transceiver it prints, asks
// first or does nothing, as the options say.
//
// It is not a view: main creates it after the configuration object and hands it its commands.
// The info pointer of cmPrintList and cmPrintAfterProgramming points to the file manager's
// record of the main list's file: the file name in a field of kPrintNameField bytes, the file
// comment in the kPrintCommentField bytes right behind it. Both are read within their fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/handlers.h"
#include "chanstore/channelstore.h"
#include "platform/dos/files.h"

inline constexpr std::size_t kPrintNameField = 128;
inline constexpr std::size_t kPrintCommentField = 40;

class PrintManager : public CommandHandler, public ChannelStore {
 public:
  static constexpr int kRingSize = 32500;
  static constexpr int kTextSize = 32000;
  static constexpr int kCharsPerTick = 3;
  // While characters wait in the ring, the idle passes come at least this often (ms).
  static constexpr int kSpoolPassMs = 10;
  static constexpr std::size_t kFileNameSize = 127;
  // The print file name the dialog takes: configuration item 10 holds 79 characters.
  static constexpr int kFileNameChars = 79;

  enum Device : std::int16_t { lpt1 = 0, lpt2 = 1, file = 2, none = 3 };

  // Reads the printer items of the configuration; initialises LPT1 or LPT2 when one of them
  // is the device.
  PrintManager();
  ~PrintManager() override;
  PrintManager(const PrintManager&) = delete;
  PrintManager& operator=(const PrintManager&) = delete;

  // cmPrintList, cmSpoolTick, cmPrinterOptions and cmPrintAfterProgramming, each cleared once
  // done; other events pass untouched.
  void handleEvent(TEvent& event) override;

  // record: the file manager's file record (see above), or null for no name and comment.
  void print(const void* record);
  void printAfterProgramming(const void* record);
  bool enqueue(const char* text, int count);
  void spool();
  int dequeue(char* buffer, int n);
  bool sendByte(std::uint8_t byte);
  void optionsDialog();

  // Characters waiting in the ring.
  int queued() const;
  bool isSpooling() const { return spooling; }
  bool printFileOpen() const { return printFile.isOpen(); }

  // Where the print manager's message boxes go (the program's message boxes unless a test
  // installs another): the text, the box options, the help context; returns the command of
  // the button pressed.
  using MessageSink = std::function<ushort(const std::string& text, ushort options, ushort helpCtx)>;
  static MessageSink messageSink;

  std::int16_t device = lpt1;           // item 1
  std::int16_t channelComments = 0;     // item 2: 0 Yes, 1 No, 2 Ask me
  std::int16_t fileComments = 1;        // item 3
  std::int16_t promptSerial = 0;        // item 4: 0 Yes, 1 No
  std::int16_t promptOrder = 0;         // item 5
  std::int16_t promptCallSign = 0;      // item 6
  std::int16_t printFormat = 0;         // item 9: 0 Standard, 1 Card
  std::int16_t printWhenProgramming = 2;  // item 7: 0 Yes, 1 No, 2 Ask me
  char printFileName[kFileNameSize] = {};  // item 10

 private:
  ushort box(const std::string& text, ushort options, ushort helpCtx = 0);
  void readConfiguration();
  void writeConfiguration();
  void closePrintFile(bool report);

  dos::File printFile;
  std::unique_ptr<char[]> ring;
  std::unique_ptr<char[]> textBuffer;
  int ringHead = 0;
  int ringTail = 0;
  bool spooling = false;
};

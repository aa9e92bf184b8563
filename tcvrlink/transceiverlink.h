// The transceiver operations of KM's Transceiver menu: read the transceiver's channels into
// the main list, program the main list into it, verify it against the main list, clear its
// unprotected (or all) channels, read its identification, and the serial-port dialog.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "chanstore/channelstore.h"
#include "chanstore/km_commands.h"
#include "platform/tv/dialog.h"
#include "platform/tv/event.h"
#include "tcvrlink/packetlink.h"

class TransceiverLink;
class TView;
class TDrawBuffer;

// Reply time-outs of an exchange by the packet sent, tenths of a second.
inline constexpr std::int16_t kHelloTimeout = 9;
inline constexpr std::int16_t kChannelTimeout = 40;
inline constexpr std::int16_t kClearTimeout = 50;
inline constexpr std::int16_t kReplyTimeout = 15;
// Consecutive exchanges without a valid reply before an operation gives up.
inline constexpr int kAttemptLimit = 5;

// The type identifiers of the two models.
inline constexpr const char* kType5860 = "63-48157";
inline constexpr const char* kType5720 = "63-48158";

// The "Verification In Progress" window. It keeps the lines written into it, so that they
// show again whenever the window is drawn, and tells the link when it goes, also when the
// operator closes it by hand.
class ProgressWindow : public TDialog {
 public:
  ProgressWindow(const TRect& bounds, TransceiverLink* link);
  ~ProgressWindow() override;
  void detach() { link_ = nullptr; }
  // Shows a text on an inner row: blanks over the whole row in the window's first colour,
  // the text from offset 1.
  void setLine(int row, const std::string& text);
  void draw() override;
  // The frame redraws itself, interior and all, when the window is selected or left: the
  // lines are written again over it.
  void setState(ushort aState, bool enable) override;

 private:
  void drawLine(int row);
  TransceiverLink* link_;
  std::vector<std::string> lines_;
};

class TransceiverLink : public CommandHandler, public PacketLink, public ChannelStore {
 public:
  TransceiverLink();
  ~TransceiverLink() override;

  // Where the link sends its commands: the file manager (cmSaveFile, cmClearFileName,
  // cmProgrammed) and the channel editor (cmRefreshList). Unset targets receive nothing.
  void setTargets(std::function<void(TEvent&)> fileManager, std::function<void(TEvent&)> channelEditor);
  // Asked before the transceiver is programmed whether the value being typed is one its field
  // accepts (the field shows its message when it is not); false sends nothing. Unset: accepted.
  void setFieldCheck(std::function<bool()> check) { fieldCheck_ = std::move(check); }

  void handleEvent(TEvent& event) override;

  void reset();
  std::int16_t transact(PacketBuffer& packet);
  bool establish();
  void handleReply(PacketBuffer& packet, std::uint16_t index);
  void storeChannel(PacketBuffer& packet, std::uint16_t index);
  void verifyChannel(PacketBuffer& packet, std::uint16_t index);
  bool programChannels();
  void readChannels();
  void program();
  void verify();
  void clearChannels(bool all);
  void readIdentification();
  void serialOptions() { optionsDialog(); }
  TRect centredProgressRect();

  // The progress window went (closed by hand or destroyed by the link).
  void progressWindowGone(ProgressWindow* window);

  std::uint16_t verifiedCount = 0;
  std::int16_t verifyMode = 0;
  std::int16_t firstFailingChannel = 0;
  std::int16_t verifyOk = 0;
  std::int16_t tooManyChannels = 0;
  std::uint8_t typeReply[100] = {};
  ProgressWindow* progressWindow = nullptr;

 private:
  void send(const std::function<void(TEvent&)>& target, std::uint16_t command);
  void drawCounters();
  void drawProgressLine(int row, const std::string& text);
  // Sends a packet of the given identifier (and request codes) until a reply other than
  // class 3, at most kAttemptLimit times; the last class.
  std::int16_t transactRetrying(PacketBuffer& packet);
  void removeProgressWindow();
  // The first slot of the main list that holds a channel of this number and has not been
  // compared yet in this verify; -1 when there is none.
  std::int16_t unverifiedSlot(std::int16_t number);
  // A channel of this number differs: the verify fails on the lowest such number.
  void noteDifference(std::int16_t number);
  // Every channel of the main list that no reply was compared with differs.
  void noteUnverifiedChannels();

  std::function<void(TEvent&)> fileManager_;
  std::function<void(TEvent&)> channelEditor_;
  std::function<bool()> fieldCheck_;
  PacketBuffer packet_;
  // The slots of the main list compared in the current verify, a bit each.
  std::uint16_t verifiedSlots_ = 0;
};

// Writes one line of a draw buffer into a view at a column and row.
void writeViewLine(TView* view, int column, int row, int width, const TDrawBuffer& buffer);

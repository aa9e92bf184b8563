/*
 * Runs the operator's transceiver commands, using the packet layer for the exchanges and list 0 of
 * the channel store as the data read, sent or compared. Reading, verifying and clearing channels,
 * and programming once confirmed, first go through establish, which greets the transceiver and
 * checks its type. The packets then pass through transact, which sends one packet and hands the
 * replies to handleReply, where verifyMode decides whether a channel is stored or compared. One
 * packet buffer serves both directions, so a request is gone once its reply has arrived and must
 * be built again before it is resent. The progress window and the link point at each other, and
 * whichever goes first clears the other's pointer.
 */
#include "tcvrlink/transceiverlink.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/screen/screen.h"
#include "platform/tv/desktop.h"
#include "platform/tv/drawbuffer.h"
#include "platform/tv/msgbox.h"
#include "platform/tv/program.h"
#include "tcvrlink/ui.h"

namespace {

// Shared by the type request, the channel read and the verify, so these report a missing reply in
// the same words.
constexpr const char* kReadError =
    "Transceiver read ERROR.\nCan not get a response from the transceiver or \nBad Packet received.";

// Messages go through the current LinkUi, so an implementation set with setUi receives them too.
// The result is the command of the button that closed the box, which callers compare with cmOK,
// cmYes or cmCancel.
ushort box(const std::string& text, ushort options, ushort helpCtx = hcNoContext) {
  return tcvrlink::ui().message(text, options, helpCtx);
}

// Fills in the identifier and the first two payload bytes only. Callers reset the packet
// beforehand, so that no bytes of an earlier reply stay behind the request.
void setRequest(PacketBuffer& packet, std::uint8_t item) {
  packet.id = pkRequest;
  packet.payload[0] = item;
  packet.payload[1] = kRequestEnd;
}

// The time-out depends on the packet sent, not on the one expected, in tenths of a second: a hello
// waits 0.9 s, a clear 5 s, and packets not named here 1.5 s.
std::int16_t replyTimeout(std::uint8_t id) {
  switch (id) {
    case pkHello: return kHelloTimeout;
    case pkChannel: return kChannelTimeout;
    case pkClearUnprotected:
    case pkClearAll: return kClearTimeout;
    default: return kReplyTimeout;
  }
}

// Before a channel is sent, its slot takes the option texts that the transceiver will give
// back for it, so that a later verify compares what was sent: an empty sideband (a channel
// that got its number after its frequency never received the standard settings) takes the
// standard sideband; a sideband other than "U", "L" and "LU" becomes the "U" it is sent as;
// an emergency or selcall text that only begins with "E" or "S" becomes that letter.
// True when a text of the slot changed.
bool settleOptionTexts(std::int16_t slot) {
  // The getters fill a four-byte buffer, so a text has at most three characters and its end mark.
  // The standard sideband is cut to three characters for the same reason.
  bool changed = false;
  char text[4] = {};
  ChannelStore::getSideband(slot, 0, text);
  std::string sideband = text;
  if (sideband.empty()) sideband = std::string(ChannelStore::standardSettings.sideband).substr(0, 3);
  // The order matters: the standard text is filled in first and then checked as well, so a
  // standard setting of "USB" also ends as "U".
  if (sideband != "U" && sideband != "L" && sideband != "LU") sideband = "U";
  if (sideband != text) {
    ChannelStore::setSideband(slot, 0, sideband.c_str());
    changed = true;
  }
  const struct {
    void (*get)(std::int16_t, std::int16_t, char*);
    void (*set)(std::int16_t, std::int16_t, const char*);
    const char* letter;
  } flags[] = {{&ChannelStore::getEmergency, &ChannelStore::setEmergency, "E"},
               {&ChannelStore::getSelcall, &ChannelStore::setSelcall, "S"}};
  // A text "EM" becomes "E", while an empty text or one with another first letter stays as it is.
  // The stored text is written only when it differs, so the result tells whether the grid needs a
  // refresh.
  for (const auto& f : flags) {
    f.get(slot, 0, text);
    if (text[0] == f.letter[0] && std::strcmp(text, f.letter) != 0) {
      f.set(slot, 0, f.letter);
      changed = true;
    }
  }
  return changed;
}

}  // namespace

void writeViewLine(TView* view, int column, int row, int width, const TDrawBuffer& buffer) {
  view->writeLine(column, row, width, 1, buffer);
}

// The window keeps a plain pointer to the link and does not own it. The link calls detach when it
// goes first or destroys the window itself.
ProgressWindow::ProgressWindow(const TRect& bounds, TransceiverLink* link)
    : TWindowInit(&TWindow::initFrame), TDialog(bounds, "Verification In Progress"), link_(link) {}

// Reached also when the operator closes the window. Without this call the link would go on drawing
// into a destroyed window.
ProgressWindow::~ProgressWindow() {
  if (link_ != nullptr) link_->progressWindowGone(this);
}

// Rows count from the top of the frame, so row 0 and the last row belong to the border and are
// ignored: a window 9 high takes rows 1 to 7. The text is stored before it is drawn, because
// drawLine reads it from lines_.
void ProgressWindow::setLine(int row, const std::string& text) {
  if (row < 1 || row >= size.y - 1) return;
  if (lines_.size() < static_cast<std::size_t>(size.y)) lines_.resize(static_cast<std::size_t>(size.y));
  lines_[static_cast<std::size_t>(row)] = text;
  drawLine(row);
  // The operation holds the event loop: show the line now.
  scr::flush();
}

// Writes between the side borders: a window 42 wide gives 40 columns. Blanks go in first, so a
// shorter text leaves nothing of a longer one behind, and the text is limited to width - 1 because
// it starts at offset 1.
void ProgressWindow::drawLine(int row) {
  const int width = size.x - 2;
  if (width <= 0 || static_cast<std::size_t>(row) >= lines_.size()) return;
  const uchar colour = mapColor(1);
  TDrawBuffer line;
  line.moveChar(0, ' ', colour, width);
  line.moveStr(1, lines_[static_cast<std::size_t>(row)], colour, width - 1);
  writeViewLine(this, 1, row, width, line);
}

// The dialog paints its interior first and would wipe out the lines if they were drawn before it.
// Rows never written are skipped.
void ProgressWindow::draw() {
  TDialog::draw();
  for (std::size_t row = 0; row < lines_.size(); ++row) {
    if (!lines_[row].empty()) drawLine(static_cast<int>(row));
  }
}

void ProgressWindow::setState(ushort aState, bool enable) {
  TDialog::setState(aState, enable);
  // Only a change of the active state needs the lines again, and only while the window is visible
  // and has an owner to draw in.
  if ((aState & sfActive) == 0 || (state & sfVisible) == 0 || owner == nullptr) return;
  for (std::size_t row = 0; row < lines_.size(); ++row) {
    if (!lines_[row].empty()) drawLine(static_cast<int>(row));
  }
}

// progressWindow must be null before reset runs, since reset destroys whatever window it points
// to.
TransceiverLink::TransceiverLink() : PacketLink(), ChannelStore() {
  verifyMode = 0;
  tooManyChannels = 0;
  progressWindow = nullptr;
  reset();
}

TransceiverLink::~TransceiverLink() {
  // The window may outlive the link on the desktop; it must not call back.
  if (progressWindow != nullptr) progressWindow->detach();
}

void TransceiverLink::setTargets(std::function<void(TEvent&)> fileManager,
                                 std::function<void(TEvent&)> channelEditor) {
  fileManager_ = std::move(fileManager);
  channelEditor_ = std::move(channelEditor);
}

// The target is called directly, so its work is finished when this returns. readChannels relies on
// that when it looks at the modified mark straight after asking for a save.
void TransceiverLink::send(const std::function<void(TEvent&)>& target, std::uint16_t command) {
  if (!target) return;
  TEvent event;
  event.what = evCommand;
  event.message.command = command;
  event.message.infoPtr = nullptr;
  target(event);
}

// The operations run to their end inside this call; other commands are ignored.
void TransceiverLink::handleEvent(TEvent& event) {
  if (event.what != evCommand) return;
  switch (event.message.command) {
    case cmReadTransceiver: readChannels(); break;
    case cmProgramTransceiver: program(); break;
    case cmVerifyTransceiver: verify(); break;
    case cmClearUnprotected: clearChannels(false); break;
    case cmSerialOptions: serialOptions(); break;
    case cmReadIdentification: readIdentification(); break;
    case cmClearAllChannels: clearChannels(true); break;
    default: break;
  }
}

// Compares the pointers, so that a window going late cannot clear the pointer to a newer one.
void TransceiverLink::progressWindowGone(ProgressWindow* window) {
  if (progressWindow == window) progressWindow = nullptr;
}

// The pointer is cleared and the window detached before it is destroyed, so its destructor does
// not call back into the link.
void TransceiverLink::removeProgressWindow() {
  ProgressWindow* window = progressWindow;
  if (window == nullptr) return;
  progressWindow = nullptr;
  window->detach();
  TObject::destroy(window);
}

// Starts an operation with no window and with packet counters at zero. Reading and verifying call
// it; programming does not, so a window left by a verify can show the programming progress.
void TransceiverLink::reset() {
  removeProgressWindow();
  outputPackets = 0;
  inputPackets = 0;
  retryPackets = 0;
}

// Without a desktop a size of 80 by 23 is assumed, which gives left 19, top 7, right 61 and bottom
// 16, a window 42 wide and 9 high.
TRect TransceiverLink::centredProgressRect() {
  const TPoint size = TProgram::deskTop != nullptr ? TProgram::deskTop->size : TPoint{80, 23};
  const int left = (size.x - 42) / 2;
  const int top = (size.y - 9) / 2;
  return TRect(left, top, left + 42, top + 9);
}

void TransceiverLink::drawProgressLine(int row, const std::string& text) {
  if (progressWindow != nullptr) progressWindow->setLine(row, text);
}

void TransceiverLink::drawCounters() {
  // The height is read from the window below, so the check in drawProgressLine would come too
  // late.
  if (progressWindow == nullptr) return;
  const int height = progressWindow->size.y;
  const struct {
    const char* label;
    std::int32_t value;
  } lines[] = {{"Output Packets:", outputPackets},
               {"Input  Packets:", inputPackets},
               {"Retry  Packets:", retryPackets}};
  for (int i = 0; i < 3; ++i) {
    // The counter stands at offset 17 of its line, the label at offset 1.
    std::string text = lines[i].label;
    text.resize(16, ' ');
    text += tcvrlink::format("%ld", static_cast<long>(lines[i].value));
    // The three counters fill the last inner rows: in a window 9 high, rows 5, 6 and 7.
    drawProgressLine(height - 4 + i, text);
  }
}

// One exchange: sends the packet, then takes replies for as long as they are classed replyData,
// and returns the class of the last one. The packet holds the last reply afterwards, not the
// request.
std::int16_t TransceiverLink::transact(PacketBuffer& packet) {
  sendPacket(packet);
  // Must be read before the first receivePacket, which puts the reply into the same packet and so
  // replaces the identifier.
  const std::int16_t timeout = replyTimeout(packet.id);
  // A verify numbers its replies from 0. Otherwise numbering starts at the count of channels
  // already in the list, so a read that resumes after a damaged frame goes on behind them: with 4
  // stored, the next goes into slot 4.
  std::uint16_t index = verifyMode != 0 ? 0 : static_cast<std::uint16_t>(countChannels(0));
  std::int16_t result = replyNothing;
  do {
    result = receivePacket(packet, timeout);
    if (result != replyNothing) {
      handleReply(packet, index);
      ++index;
    }
    // Also drawn when nothing came, so that the counters on the screen keep up during a run of
    // failures.
    drawCounters();
  } while (result == replyData);
  return result;
}

std::int16_t TransceiverLink::transactRetrying(PacketBuffer& packet) {
  // The copy is needed because transact overwrites the packet with the reply. Each attempt starts
  // from it again.
  const PacketBuffer request = packet;
  std::int16_t result = replyNothing;
  for (int attempt = 0; attempt < kAttemptLimit; ++attempt) {
    packet = request;
    result = transact(packet);
    // An error reply ends the attempts as well, because it is an answer. Only silence or an
    // unusable frame is tried again.
    if (result != replyNothing) break;
  }
  return result;
}

// Called by transact for a reply that was received, whatever its class. Identifiers without a case
// here need no work beyond the class that transact returns.
void TransceiverLink::handleReply(PacketBuffer& packet, std::uint16_t index) {
  switch (packet.id) {
    case pkChannel:
      if (verifyMode != 0) {
        verifyChannel(packet, index);
      } else {
        storeChannel(packet, index);
      }
      break;
    case pkIdentification: {
      const std::uint8_t* b = packet.payload + 2;
      // Seven bytes from payload offset 2 are shown as hexadecimal pairs: 12 34 56 78 9A BC DE
      // gives "1234-5678-9ABC-DE".
      const std::string number = tcvrlink::format("%02X%02X-%02X%02X-%02X%02X-%02X", b[0], b[1], b[2],
                                                  b[3], b[4], b[5], b[6]);
      if (verifyMode == 0) {
        box(tcvrlink::format("Identification Number : %s", number.c_str()), mfInformation | mfOKButton);
      }
      break;
    }
    case pkTypeReply:
      // The copy outlives the packet, which the next exchange overwrites. establish reads it after
      // transactRetrying has returned.
      std::memcpy(typeReply, packet.payload, sizeof typeReply);
      break;
    default:
      break;
  }
}

// Puts the channel into the slot given by its place in the reply sequence, not by its number;
// readChannels sorts the list afterwards.
void TransceiverLink::storeChannel(PacketBuffer& packet, std::uint16_t index) {
  const std::int16_t number = channelPacketNumber(packet);
  if (number > kChannelsPerList) {
    box(tcvrlink::format("Channel number %d outside range.", number), mfError | mfOKButton, hcDialog);
    return;
  }
  // The excess channel is dropped and only marked, so the packets keep flowing and readChannels
  // gives one warning at the end.
  if (index >= kChannelsPerList) {
    tooManyChannels = 1;
    return;
  }
  const ChannelSlot channel = decodeChannelPacket(packet, receivedPayload());
  const auto slot = static_cast<std::int16_t>(index);
  setNumber(slot, 0, channel.number);
  setTx(slot, 0, channel.tx);
  setRx(slot, 0, channel.rx);
  setSideband(slot, 0, channel.sideband);
  setEmergency(slot, 0, channel.emergency);
  setSelcall(slot, 0, channel.selcall);
  setComment(slot, 0, channel.comment);
}

void TransceiverLink::verifyChannel(PacketBuffer& packet, std::uint16_t index) {
  const std::int16_t number = channelPacketNumber(packet);
  if (index >= kChannelsPerList) {
    tooManyChannels = 1;
    return;
  }
  // Counts replies, including those whose number the list lacks, because verify compares this
  // total with the size of the list.
  ++verifiedCount;
  // The transceiver may list its channels in any order: each is compared with the list's
  // channel of the same number, and one the list lacks differs.
  const std::int16_t slot = unverifiedSlot(number);
  if (slot < 0) {
    noteDifference(number);
    return;
  }
  // Marked before the comparison, so a channel that differs still counts as given back and is not
  // reported again as missing.
  verifiedSlots_ |= static_cast<std::uint16_t>(1u << slot);
  const std::uint8_t* p = packet.payload;
  ChannelFrequency tx, rx;
  getTx(slot, 0, tx);
  getRx(slot, 0, rx);
  // Frequencies arrive as kHz, high byte first, followed by hundredths: the bytes 16h, A8h and 50
  // mean 5800 kHz and 50 hundredths.
  const ChannelFrequency packetTx{static_cast<std::uint16_t>((p[2] << 8) | p[3]), p[4]};
  const ChannelFrequency packetRx{static_cast<std::uint16_t>((p[5] << 8) | p[6]), p[7]};

  bool differs = false;
  bool reachedOptions = false;
  if (packetTx.kHz != tx.kHz || packetTx.hundredths != tx.hundredths) {
    // A stored receive frequency of FFFFh is matched by a packet that receives on its transmit
    // frequency. Otherwise both parts of the receive frequency must be equal.
    differs = true;
  } else if (!(rx.kHz == 0xFFFF && packetRx == packetTx) && !(packetRx == rx)) {
    differs = true;
  } else {
    reachedOptions = true;
    char sideband[4], emergency[4], selcall[4];
    getSideband(slot, 0, sideband);
    getEmergency(slot, 0, emergency);
    getSelcall(slot, 0, selcall);
    // Bits 2 and 3 hold the sideband, and a clear bit 4 or 5 means "E" or "S". So 34h stands for
    // "U" with neither flag, and 04h for "U" with both.
    switch (p[8] & 0x0C) {
      case 0x00: differs = differs || std::strcmp(sideband, "LU") != 0; break;
      case 0x04: differs = differs || std::strcmp(sideband, "U") != 0; break;
      case 0x08: differs = differs || std::strcmp(sideband, "L") != 0; break;
      default: differs = true; break;
    }
    const bool isE = std::strcmp(emergency, "E") == 0;
    if ((p[8] & 0x10) == 0 ? !isE : isE) differs = true;
    const bool isS = std::strcmp(selcall, "S") == 0;
    if ((p[8] & 0x20) == 0 ? !isS : isS) differs = true;
  }
  if (reachedOptions && progressWindow != nullptr) {
    drawProgressLine(2, "Verifying Channel List:");
    drawProgressLine(3, tcvrlink::format("Channel:  Number = %d  Index = %d", number, index));
  }
  if (differs) noteDifference(number);
}

// Number 0 marks an empty slot, so it matches nothing. When two slots hold the same number, the
// marks let the first reply take the lower slot and the second reply the next one.
std::int16_t TransceiverLink::unverifiedSlot(std::int16_t number) {
  if (number == 0) return -1;
  for (std::int16_t s = 0; s < kChannelsPerList; ++s) {
    std::int16_t slotNumber = 0;
    getNumber(s, 0, slotNumber);
    if (slotNumber == number && (verifiedSlots_ & (1u << s)) == 0) return s;
  }
  return -1;
}

void TransceiverLink::noteDifference(std::int16_t number) {
  // The lowest number that differs, whichever order the channels came in.
  if (verifyOk != 0 || number < firstFailingChannel) firstFailingChannel = number;
  verifyOk = 0;
}

// Meaningful only after the replies have ended normally, because until then an unmarked slot may
// simply not have had its turn.
void TransceiverLink::noteUnverifiedChannels() {
  for (std::int16_t s = 0; s < kChannelsPerList; ++s) {
    std::int16_t number = 0;
    getNumber(s, 0, number);
    if (number != 0 && (verifiedSlots_ & (1u << s)) == 0) noteDifference(number);
  }
}

// Shows its own message on failure, so callers just stop. It uses the shared packet_, and callers
// therefore build their request after it.
bool TransceiverLink::establish() {
  PacketBuffer& packet = packet_;
  packet = PacketBuffer{};
  packet.id = pkHello;
  if (transactRetrying(packet) == replyNothing) {
    box("Could not establish communication with transceiver.", mfError | mfOKButton);
    return false;
  }
  // Cleared so that a type received in an earlier operation cannot pass for the answer to this
  // request.
  typeReply[0] = 0;
  packet = PacketBuffer{};
  packet.id = pkTypeRequest;
  if (transactRetrying(packet) == replyNothing) {
    box(kReadError, mfError | mfOKButton);
    return false;
  }
  std::string type;
  // A first byte other than 0 shows that a type arrived. The eight characters behind it are
  // compared in full with the type required for the model in use.
  if (typeReply[0] != 0) type.assign(reinterpret_cast<const char*>(typeReply + 1), 8);
  const char* required = isExportModel() ? kType5860 : kType5720;
  if (typeReply[0] == 0 || type != required) {
    // The type text is shown as far as it is text.
    box(tcvrlink::format("Communications aborted. Transceiver (%s) is not of correct type.", type.c_str()),
        mfError | mfOKButton);
    return false;
  }
  return true;
}

void TransceiverLink::readChannels() {
  reset();
  if (isModified(0)) {
    const ushort answer = box(
        "Save your changes? Choose:\n  Yes to save your changes;\n  No to discard your changes;\n  Cancel to "
        "abort this operation.",
        mfConfirmation | mfYesNoCancel, hcDialog);
    // Cancelling here leaves the list as it was, because nothing has been sent or cleared yet.
    if (answer == cmCancel) return;
    if (answer == cmYes) {
      send(fileManager_, cmSaveFile);
      // A save that did not happen (a value its field refuses, a failed write, a cancelled
      // name) leaves the list modified: the read would throw the changes away, so it stops.
      if (isModified(0)) return;
    }
  }
  if (!establish()) return;
  // Cleared only once the transceiver has answered with the right type, so a failed connection
  // does not cost the operator the list. The empty list also makes transact number the first
  // channel 0.
  clearList(0);
  tooManyChannels = 0;
  // The grid shows the emptied list while the transceiver sends its channels.
  send(channelEditor_, cmRefreshList);

  PacketBuffer& packet = packet_;
  packet = PacketBuffer{};
  setRequest(packet, kItemChannelList);
  // Exchanges without a usable reply in a row: frames that did not come or came damaged,
  // and error packets, which the transceiver is asked to resend like a damaged frame.
  int failures = 0;
  for (;;) {
    // One call takes in a whole run of channels, since transact continues as long as data follows.
    // Only replyEnd completes the read.
    const std::int16_t result = transact(packet);
    if (result == replyEnd) break;
    ++failures;
    if (failures >= kAttemptLimit) {
      box(kReadError, mfError | mfOKButton);
      break;
    }
    // The channel request is not repeated; a negative acknowledgement asks for the resend, and the
    // channels already stored stay in place.
    packet = PacketBuffer{};
    packet.id = pkNak;
  }
  if (tooManyChannels != 0) box("Too many channels read in.", mfWarning | mfOKButton);
  sortList(0);
  send(channelEditor_, cmRefreshList);
  send(fileManager_, cmClearFileName);
}

void TransceiverLink::program() {
  // A value its field refuses (a frequency out of range) is never sent.
  if ((!fieldCheck_ || fieldCheck_()) &&
      box("Sure you wish to program transceiver ?\n(Channels maybe over written.)", mfError | mfOKCancel,
          hcDialog) == cmOK) {
    bool ok = establish();
    if (ok) {
      PacketBuffer& packet = packet_;
      packet = PacketBuffer{};
      // The transceiver is cleared before the channels are sent, and an error reply to the clear
      // stops the programming.
      packet.id = pkClearAll;
      ok = transact(packet) != replyError;
    }
    if (ok && programChannels()) {
      box("Programmed Successfully.", mfInformation | mfOKButton);
      send(fileManager_, cmProgrammed);
    }
  }
  removeProgressWindow();
}

// Sends the used slots in order, one exchange per channel. An error reply, five exchanges in a row
// without a reply, or the Esc key ends it.
bool TransceiverLink::programChannels() {
  const std::int32_t total = countChannels(0);
  std::int32_t completed = 0;
  int failures = 0;
  bool failed = false;
  bool settled = false;
  PacketBuffer& packet = packet_;
  for (std::int16_t slot = 0; slot < kChannelsPerList && !failed; ++slot) {
    std::int16_t number = 0;
    getNumber(slot, 0, number);
    // Done before the slot is encoded, so the list and the packet agree.
    if (number != 0 && settleOptionTexts(slot)) settled = true;
    // Loops only to resend the same channel: number does not change, and a usable reply or a
    // failure leaves by break.
    while (number != 0) {
      if (progressWindow != nullptr) {
        drawProgressLine(2, "Channel Programming:");
        // Counts the channels already confirmed, not the one being sent: 3 of 10 shows 30%. The
        // test for 0 avoids a division by zero.
        drawProgressLine(3, tcvrlink::format("Channel number: %ld  of  %ld  (%ld%%)", static_cast<long>(completed),
                                             static_cast<long>(total),
                                             static_cast<long>(total == 0 ? 0 : completed * 100 / total)));
      }
      ChannelSlot channel;
      getSlot(channel, 0, slot);
      channel.number = number;
      // Built afresh on each pass, because the last exchange left its reply in the packet.
      packet = PacketBuffer{};
      encodeChannelPacket(channel, packet);
      const std::int16_t result = transact(packet);
      if (result == replyNothing) {
        if (++failures >= kAttemptLimit) failed = true;
        if (failed) break;
        continue;
      }
      if (result == replyError) {
        // The transceiver refused the channel (its message has been shown).
        failed = true;
        break;
      }
      // The limit applies to failures in a row, so a confirmed channel gives the next one the full
      // number of attempts.
      failures = 0;
      ++completed;
      break;
    }
    if (failed) break;
    ushort key = 0;
    // Looked at between slots, so a channel being sent is finished first. The low byte 27 is Esc;
    // another key is taken and dropped.
    if (tcvrlink::ui().takeKey(key) && (key & 0xFF) == 27) failed = true;
  }
  // The grid shows what the list now holds (its fields would write their old texts back).
  if (settled) send(channelEditor_, cmRefreshList);
  if (failed) {
    box("Failed to program channels.", mfInformation | mfOKButton);
    return false;
  }
  return true;
}

void TransceiverLink::verify() {
  reset();
  if (!establish()) return;
  // Set after establish, so that the replies of the greeting are not handled in verify mode, and
  // before transact, which chooses its numbering by verifyMode.
  verifyOk = 1;
  verifyMode = 1;
  tooManyChannels = 0;
  verifiedCount = 0;
  verifiedSlots_ = 0;
  if (TProgram::deskTop != nullptr) {
    // The window shows the progress in front of the desktop; the keyboard stays with the
    // view that had it (the channel editor).
    TView* focused = TProgram::deskTop->current;
    // The desktop holds the window from the insert on. It stays open after the verify until the
    // operator closes it or the link removes it.
    progressWindow = new ProgressWindow(centredProgressRect(), this);
    TProgram::deskTop->insert(progressWindow);
    if (focused != nullptr && focused != progressWindow) TProgram::deskTop->setCurrent(focused, normalSelect);
  }
  PacketBuffer& packet = packet_;
  packet = PacketBuffer{};
  setRequest(packet, kItemChannelList);
  const std::int16_t result = transact(packet);
  if (result == replyNothing) {
    box(kReadError, mfError | mfOKButton);
  } else if (result == replyError) {
    // The transceiver's error has been shown; nothing was compared to the end.
  } else {
    // A channel of the list that the transceiver did not give back differs too.
    noteUnverifiedChannels();
    const std::int16_t count = countChannels(0);
    // A difference in the counts is reported first; the failing channel is named only when both
    // sides hold equally many.
    if (count < verifiedCount) {
      box("Extra channels are programmed in the transceiver that are not in the channel list.",
          mfWarning | mfOKButton);
    } else if (count > verifiedCount) {
      box("Some channels in the channel list are not programmed in the transceiver.", mfWarning | mfOKButton);
    } else if (verifyOk != 0) {
      box("Channels verified ok.", mfInformation | mfOKButton);
    } else {
      box(tcvrlink::format("Verify Failed on Channel %d", firstFailingChannel), mfError | mfOKCancel, hcDialog);
    }
  }
  // Later operations need the mode back at 0, or the channels they read would be compared instead
  // of stored.
  verifyMode = 0;
}

void TransceiverLink::clearChannels(bool all) {
  const char* question = all ? "All channels will be deleted both in the transceiver and on screen."
                             : "All unprotected channels will be deleted both in the transceiver and on screen.";
  if (box(question, mfConfirmation | mfOKCancel, hcDialog) != cmOK) return;
  if (!establish()) return;
  PacketBuffer& packet = packet_;
  packet = PacketBuffer{};
  packet.id = all ? pkClearAll : pkClearUnprotected;
  // Silence is tried again up to the limit, and the list on screen is left alone until the
  // transceiver has answered without an error.
  const std::int16_t result = transactRetrying(packet);
  if (result == replyNothing) {
    box("Channels may not have been cleared, command not confirmed.", mfError | mfOKButton);
    return;
  }
  if (result == replyError) return;  // the transceiver's error has been shown
  if (all) clearList(0);
  send(channelEditor_, cmRefreshList);
  box("Channels Cleared.", mfInformation | mfOKButton);
}

void TransceiverLink::readIdentification() {
  PacketBuffer& packet = packet_;
  packet = PacketBuffer{};
  setRequest(packet, kItemIdentification);
  // The number itself is shown by handleReply when its packet arrives, so only the error reply
  // needs a message here.
  if (transact(packet) == replyError) box("Serial Number not received.", mfError | mfOKButton);
}

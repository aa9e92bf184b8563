/*
 * Builds the channel list page in a std::string and copies it to the caller's buffer only when its
 * length is known to fit. formatPrintout walks the slots in stored order, without sorting them,
 * skips those with no frequency at all and has channelLine turn each of the others into one row.
 * The data come from the static ChannelStore getters, and isExportModel decides both the column
 * header and the field shown under it, so the two choices must stay in step. centreTitleLine and
 * formatKHz offer the same layout steps to callers that work with plain character buffers.
 */
#include "app/printout.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "chanstore/channelstore.h"
#include "platform/dos/clock.h"

namespace {

constexpr const char* kMargin = "          ";
constexpr const char* kTitle = "KV for 5720/5860 Tcvr Channel File Printout";
constexpr const char* kTitleUnderline = "-------------------------------------------";
constexpr const char* kHeader5860 = "Ch  Tx/Rx kHz   Rx kHz    SB  Sel  Comment";
constexpr const char* kHeader5720 = "Ch  Tx/Rx kHz   Rx kHz  Opt E Sel  Comment";
constexpr const char* kCardRule = "------------------------------------------------------------";
constexpr const char* kInhibit = " Inhibit";
// Nine blanks, as wide as the formatKHz column, so that the columns to the right stay in line when
// there is no receive frequency.
constexpr const char* kNoRx = "         ";

// Appending a null pointer to a std::string is undefined, so optional texts go through here first.
const char* orEmpty(const char* text) { return text != nullptr ? text : ""; }

// The text, or blanks of the given width when it is empty.
std::string orBlanks(const char* text, std::size_t width) {
  // The width counts only for an empty text: with width 8, "123" stays three characters and is not
  // padded.
  const char* t = orEmpty(text);
  return *t != '\0' ? std::string(t) : std::string(width, ' ');
}

// The local date and time as "Sat Dec 26 04:23:45 2026".
std::string printTime() {
  static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const dos::DateTime t = dos::clock().now();
  // An out-of-range weekday or month falls back to the first name, so the tables are not read past
  // their ends. Weekdays count from 0 and months from 1.
  const int day = t.dayOfWeek >= 0 && t.dayOfWeek < 7 ? t.dayOfWeek : 0;
  const int month = t.month >= 1 && t.month <= 12 ? t.month - 1 : 0;
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%s %s %2d %02d:%02d:%02d %4d", days[day], months[month], t.day,
                t.hour, t.minute, t.second, t.year);
  return buffer;
}

void appendCentred(std::string& text, const char* title) {
  text += kMargin;
  const std::size_t length = std::strlen(title);
  // A 43-character title gets (70 - 43) / 2 = 13 blanks after the margin. The test comes before
  // the subtraction because the unsigned difference would wrap for a title longer than 70.
  text.append(length < 70 ? (70 - length) / 2 : 0, ' ');
  text += title;
  text += '\n';
}

std::string frequencyColumn(ChannelFrequency f) {
  char buffer[16];
  formatKHz(buffer, f.kHz, f.hundredths);
  return buffer;
}

std::string channelLine(std::int16_t slot, std::int16_t list, bool withComments) {
  // The getters leave their output alone for an index out of range, so the number and texts need
  // values beforehand.
  std::int16_t number = 0;
  ChannelFrequency tx, rx;
  char option[4] = {}, selcall[4] = {}, comment[20] = {};
  ChannelStore::getNumber(slot, list, number);
  ChannelStore::getTx(slot, list, tx);
  ChannelStore::getRx(slot, list, rx);
  if (ChannelStore::isExportModel())
    ChannelStore::getSideband(slot, list, option);
  else
    ChannelStore::getEmergency(slot, list, option);
  ChannelStore::getSelcall(slot, list, selcall);
  ChannelStore::getComment(slot, list, comment);
  option[sizeof option - 1] = '\0';
  selcall[sizeof selcall - 1] = '\0';
  comment[sizeof comment - 1] = '\0';

  char numberText[8];
  std::snprintf(numberText, sizeof numberText, "%2d", number);
  // 0xFFFF kHz stands for no frequency: the transmit column then says so in words, the receive
  // column stays blank.
  const std::string txText = tx.kHz == 0xFFFF ? std::string(kInhibit) : frequencyColumn(tx);
  const std::string rxText = rx.kHz == 0xFFFF ? std::string(kNoRx) : frequencyColumn(rx);
  char line[128];
  std::snprintf(line, sizeof line, "%2s %s %s    %2s  %2s   %s", numberText, txText.c_str(), rxText.c_str(),
                option, selcall, withComments ? comment : "");
  return line;
}

}  // namespace

void formatKHz(char* buffer, std::uint16_t kHz, std::uint8_t hundredths) {
  // The column is 9 characters whatever the values.
  char column[24];
  // 4125 kHz with 50 hundredths gives "  4125.50", and 12345 with 0 gives " 12345   ". The
  // caller's buffer must hold 10 bytes.
  if (hundredths == 0)
    std::snprintf(column, sizeof column, "%6d   ", static_cast<int>(kHz));
  else
    std::snprintf(column, sizeof column, "%6u.%02d", static_cast<unsigned>(kHz), static_cast<int>(hundredths));
  std::memcpy(buffer, column, 9);
  buffer[9] = '\0';
}

void centreTitleLine(char* text, const char* title, std::uint16_t& length) {
  // With length 0 the buffer is not read, so it may be uninitialised. No size is passed: the
  // caller must have room for the added line and the terminator.
  std::string line = length == 0 ? std::string() : std::string(text, length);
  appendCentred(line, orEmpty(title));
  std::memcpy(text, line.c_str(), line.size() + 1);
  length = static_cast<std::uint16_t>(line.size());
}

void formatPrintout(char* text, std::uint16_t& room, std::int16_t list, const char* fileName,
                    const char* fileComment, const char* serialNo, const char* orderNo,
                    const char* callSign, bool withComments, bool cardLayout) {
  // With a room of 0 not even the terminator is written.
  if (room < kPrintoutMinimumRoom) {
    if (room > 0) text[0] = '\0';
    room = 0;
    return;
  }
  std::string out;
  if (cardLayout) {
    out += "  Call Sign: ";
    out += orEmpty(callSign);
    out += "\n\n";
  } else {
    appendCentred(out, kTitle);
    appendCentred(out, kTitleUnderline);
    out += kMargin;
    out += "Serial No.: " + orBlanks(serialNo, 8);
    out += "    Order No.: " + orBlanks(orderNo, 16);
    out += "   Call sign: ";
    out += orEmpty(callSign);
    out += '\n';
    out += kMargin;
  }
  out += ChannelStore::isExportModel() ? kHeader5860 : kHeader5720;
  if (cardLayout) {
    out += '\n';
    out += kCardRule;
  }
  for (std::int16_t slot = 0; slot < kChannelsPerList; ++slot) {
    ChannelFrequency tx, rx;
    ChannelStore::getTx(slot, list, tx);
    ChannelStore::getRx(slot, list, rx);
    // A slot is chosen by its frequencies, not its channel number; one frequency is enough to
    // print it.
    if (tx.kHz == 0xFFFF && rx.kHz == 0xFFFF) continue;
    // Each row starts with its own newline, because the header was left without one; the newline
    // after the loop ends the last row.
    out += '\n';
    out += cardLayout ? "\n" : kMargin;
    out += channelLine(slot, list, withComments);
  }
  out += '\n';
  if (cardLayout) {
    out += '\n';
    out += kCardRule;
    out += "\n  Serial No.: " + orBlanks(serialNo, 8);
    out += "          Order No.: ";
    out += orEmpty(orderNo);
    out += '\n';
  } else {
    out += kMargin;
    out += "Filename: " + orBlanks(fileName, 8);
    out += "  File comment: ";
    out += orEmpty(fileComment);
    out += '\n';
    out += kMargin;
    out += "S/w:";
    out += orEmpty(ChannelStore::softwareVersion());
    out += "     Printed ";
    out += printTime();
    out += "\n\n";
  }
  out += '\f';
  // Texts longer than their fields could make the printout outgrow the buffer: nothing is
  // written past it.
  if (out.size() + 1 > room) {
    text[0] = '\0';
    room = 0;
    return;
  }
  std::memcpy(text, out.c_str(), out.size() + 1);
  room = static_cast<std::uint16_t>(out.size());
}

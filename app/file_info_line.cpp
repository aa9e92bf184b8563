/*
 * Keeps four static texts side by side in a window one row high and replaces a text object when
 * its content changes. Commands arrive in handleEvent(), which calls the matching method; that
 * method compares the text with its stored copy, rebuilds the area and then stores the new copy.
 * The clock takes the same path with a text made from the current time.
 */
#include "app/file_info_line.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/commands.h"
#include "app/handlers.h"
#include "platform/dos/clock.h"

namespace {

constexpr const char* kWeekdays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The length of a text, looking no further than one character past the longest one taken.
std::size_t boundedLength(const char* text, std::size_t longest) {
  return strnlen(text, longest + 1);
}

}  // namespace

FileInfoLine::FileInfoLine()
    : TWindowInit(&TWindow::initFrame),
      TWindow(TRect(0, kDeskTopLine, kLineEnd, kDeskTopLine + 1), "", wnNoNumber) {
  flags = 0;
  state &= static_cast<ushort>(~sfShadow);
  options &= static_cast<ushort>(~ofSelectable);
  replaceArea(nameArea_, kNameFrom, kCommentFrom, "File:");
  replaceArea(commentArea_, kCommentFrom, kSpareFrom, "\xB3 ");
  replaceArea(spareArea_, kSpareFrom, kClockFrom, "");
  replaceArea(clockArea_, kClockFrom, kLineEnd, "");
}

FileInfoLine::~FileInfoLine() {
  if (fileInfoLine == this) fileInfoLine = nullptr;
}

void FileInfoLine::handleEvent(TEvent& event) {
  TWindow::handleEvent(event);
  if (event.what != evCommand) return;
  const char* text = static_cast<const char*>(event.message.infoPtr);
  switch (event.message.command) {
    case cmShowFileName: showFileName(text); break;
    case cmShowFileComment: showFileComment(text); break;
    case cmShowInfoField: showInfoField(text); break;
    case cmClockTick: updateClock(); break;
    default: return;
  }
  // Also reached when a text was too long or unchanged, so these four commands end here in either
  // case.
  clearEvent(event);
}

void FileInfoLine::replaceArea(TStaticText*& area, int from, int to, const char* text) {
  // The old view must leave the window before it is destroyed. In the constructor's calls area is
  // still null, so there is nothing to remove.
  if (area != nullptr) {
    remove(area);
    TObject::destroy(area);
  }
  area = new TStaticText(TRect(from, 0, to, 1), text);
  insert(area);
}

void FileInfoLine::showFileName(const char* name) {
  if (name == nullptr) return;
  const std::size_t length = boundedLength(name, kNameChars);
  // For a name the count stops at 13, so an overlong one is turned away before it is compared or
  // copied. A name of 12 characters and its terminator fill name_ exactly.
  if (length > kNameChars || std::strcmp(name, name_) == 0) return;
  replaceArea(nameArea_, kNameFrom, kCommentFrom, (std::string("File:") + name).c_str());
  std::memcpy(name_, name, length + 1);
}

void FileInfoLine::showFileComment(const char* comment) {
  if (comment == nullptr) return;
  const std::size_t length = boundedLength(comment, kCommentChars);
  if (length > kCommentChars || std::strcmp(comment, comment_) == 0) return;
  replaceArea(commentArea_, kCommentFrom, kSpareFrom, (std::string("\xB3 ") + comment).c_str());
  std::memcpy(comment_, comment, length + 1);
}

void FileInfoLine::showInfoField(const char* text) {
  if (text == nullptr) return;
  const std::size_t length = boundedLength(text, kSpareChars);
  if (length > kSpareChars || std::strcmp(text, spare_) == 0) return;
  replaceArea(spareArea_, kSpareFrom, kClockFrom, text);
  std::memcpy(spare_, text, length + 1);
}

void FileInfoLine::formatClock(char (&text)[kClockChars + 1]) {
  const dos::DateTime now = dos::clock().now();
  // Values outside the tables fall back to Sun and Jan, so the indexes stay within them.
  const int weekday = now.dayOfWeek >= 0 && now.dayOfWeek < 7 ? now.dayOfWeek : 0;
  const int month = now.month >= 1 && now.month <= 12 ? now.month - 1 : 0;
  // The whole date and time text, of which the clock shows weekday, month, day and the
  // hours and minutes.
  char full[64];
  std::snprintf(full, sizeof full, "%.3s %.3s%3d %.2d:%.2d:%.2d %d", kWeekdays[weekday],
                kMonths[month], now.day, now.hour, now.minute, now.second, now.year);
  // The fixed field widths put the minutes at the end of the first 16 characters: "Wed Jun 30
  // 21:49:05" is cut to "Wed Jun 30 21:49". The seconds drop out, so the clock area is rebuilt at
  // most once per change of minute.
  std::memcpy(text, full, kClockChars);
  text[kClockChars] = '\0';
}

void FileInfoLine::updateClock() {
  char text[kClockChars + 1];
  formatClock(text);
  if (std::strcmp(text, clock_) == 0) return;
  replaceArea(clockArea_, kClockFrom, kLineEnd, text);
  std::memcpy(clock_, text, sizeof clock_);
}

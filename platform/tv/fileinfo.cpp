/*
 * Fills two views of a file dialog from the cmFileFocused broadcast. The name line turns the entry
 * into editable text, while the pane copies the record into fileBlock and repaints from that copy.
 * Neither clears the event, so one broadcast can serve both. Directory and pattern are not stored
 * but asked of the owner whenever they are needed.
 */
#include "platform/tv/fileinfo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/dos/attributes.h"
#include "platform/dos/clock.h"
#include "platform/dos/drives.h"
#include "platform/tv/group.h"

namespace {

// Gives null for a view without an owner or whose owner is no TFileListOwner; callers then leave
// out directory and pattern.
const TFileListOwner* listOwner(const TView* v) {
  return v->owner != nullptr ? dynamic_cast<const TFileListOwner*>(v->owner) : nullptr;
}

std::string entryName(const TSearchRec& rec) {
  // The field holds 12 characters and a terminator; one without the terminator is cut there.
  return std::string(rec.name, strnlen(rec.name, sizeof rec.name - 1));
}

constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

TFileInputLine::TFileInputLine(const TRect& bounds, int aCapacity) : TInputLine(bounds, aCapacity) {
  eventMask |= evBroadcast;
}

void TFileInputLine::handleEvent(TEvent& event) {
  TInputLine::handleEvent(event);
  if (event.what != evBroadcast || event.message.command != cmFileFocused ||
      event.message.infoPtr == nullptr || (state & sfSelected)) {
    return;
  }
  const auto* rec = static_cast<const TSearchRec*>(event.message.infoPtr);
  std::string text = entryName(*rec);
  // A directory becomes a path to search: SUB with the pattern *.KVM gives SUB\*.KVM.
  if (rec->attr & dos::faDirectory) {
    text += '\\';
    if (const TFileListOwner* o = listOwner(this)) text += o->fileListWildCard();
  }
  setText(text.c_str());
  // The broadcast goes on to the information pane.
}

TFileInfoPane::TFileInfoPane(const TRect& bounds) : TView(bounds) { eventMask |= evBroadcast; }

TPalette& TFileInfoPane::getPalette() const {
  // 1 text.
  static TPalette palette("\x1E");
  return palette;
}

void TFileInfoPane::handleEvent(TEvent& event) {
  TView::handleEvent(event);
  if (event.what == evBroadcast && event.message.command == cmFileFocused &&
      event.message.infoPtr != nullptr) {
    // Only the leading TSearchRec is taken, so a longer record that begins with one works too.
    std::memcpy(&fileBlock, event.message.infoPtr, sizeof fileBlock);
    fileBlock.name[sizeof fileBlock.name - 1] = '\0';
    drawView();
  }
}

void TFileInfoPane::draw() {
  const uchar color = uchar(getColor(1));
  TDrawBuffer b;

  std::string path;
  if (const TFileListOwner* o = listOwner(this)) {
    path = std::string(o->fileListDirectory()) + o->fileListWildCard();
    std::string full;
    // When expansion fails, the unexpanded directory and pattern are shown.
    if (dos::expandPath(path, full) == 0) path = full;
  }
  b.moveChar(0, ' ', color, size.x);
  b.moveStr(1, path, color, std::max(size.x - 1, 0));
  writeLine(0, 0, size.x, 1, b);

  b.moveChar(0, ' ', color, size.x);
  const std::string name = entryName(fileBlock);
  // The name is empty until the first entry arrives, which leaves this row blank.
  if (!name.empty()) {
    char field[32];
    b.moveStr(1, name, color);
    if (fileBlock.attr & dos::faDirectory) {
      b.moveStr(14, "Directory", color);
    } else {
      std::snprintf(field, sizeof field, "%9ld", static_cast<long>(fileBlock.size));
      b.moveStr(14, field, color);
    }
    const dos::DateTime t = dos::unpackDosDateTime(fileBlock.date, fileBlock.time);
    // Any other month would index outside kMonths, so the date is left out; the time is still
    // written.
    if (t.month >= 1 && t.month <= 12) {
      std::snprintf(field, sizeof field, "%s %02d, %04d", kMonths[t.month - 1], t.day, t.year);
      b.moveStr(25, field, color);
    }
    // Hours 0 and 12 both show as 12: 0:05 gives 12:05am, 21:49 gives 09:49pm.
    const int hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
    std::snprintf(field, sizeof field, "%02d:%02d%s", hour12, t.minute, t.hour >= 12 ? "pm" : "am");
    b.moveStr(38, field, color);
    const struct {
      std::uint8_t bit;
      char letter;
    } attrs[] = {{dos::faReadOnly, 'R'}, {dos::faHidden, 'H'}, {dos::faSysFile, 'S'}, {dos::faArchive, 'A'}};
    // Each letter has its own column from 47 to 50, so hidden plus archive puts H at 48 and A at
    // 50.
    for (int i = 0; i < 4; ++i) {
      if (fileBlock.attr & attrs[i].bit) b.putChar(47 + i, attrs[i].letter);
    }
  }
  writeLine(0, 1, size.x, 1, b);
  if (size.y > 2) {
    b.moveChar(0, ' ', color, size.x);
    writeLine(0, 2, size.x, size.y - 2, b);
  }
}

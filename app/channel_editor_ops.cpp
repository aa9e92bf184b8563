// The channel editor's operations on whole channels of the main list.
#include <pthread.h>
#include <unistd.h>

#include <climits>
#include <cctype>
#include <cstdint>
#include <cstring>

#include "app/channel_editor.h"
#include "app/commands.h"
#include "app/editor_bell.h"
#include "app/number_field.h"
#include "app/option_field.h"
#include "chanstore/configfile.h"
#include "platform/tv/button.h"
#include "platform/tv/desktop.h"
#include "platform/tv/dialog.h"
#include "platform/tv/inputline.h"
#include "platform/tv/label.h"
#include "platform/tv/msgbox.h"
#include "platform/tv/program.h"
#include "platform/tv/radio.h"
#include "platform/tv/stattext.h"

namespace {

constexpr const char* kVersion = "v3.00";

// Free memory the program could still take, in bytes (held to 32 bits).
unsigned long freeHeapBytes() {
  // sysconf gives -1 for a value it cannot tell, so the result is 0 then. The product is formed in
  // 64 bits and cut to 4294967295, where a 32-bit long would overflow.
  const long pages = sysconf(_SC_AVPHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  const unsigned long long bytes = static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(pageSize);
  return bytes > 0xFFFFFFFFull ? 0xFFFFFFFFul : static_cast<unsigned long>(bytes);
}

// Stack still free below the current frame, in bytes.
int freeStackBytes() {
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return 0;
  void* base = nullptr;
  std::size_t size = 0;
  const bool ok = pthread_attr_getstack(&attr, &base, &size) == 0;
  // The attributes are released before the result is looked at, so both outcomes free them.
  pthread_attr_destroy(&attr);
  if (!ok) return 0;
  char here = 0;
  // getstack gives the lowest address of the stack, and the stack grows down towards it. The
  // distance from a local variable to that address is therefore what is left. Integers are used
  // because the two pointers do not belong to one object.
  const auto low = reinterpret_cast<std::uintptr_t>(base);
  const auto now = reinterpret_cast<std::uintptr_t>(&here);
  if (now <= low) return 0;
  const std::uintptr_t free = now - low;
  return free > static_cast<std::uintptr_t>(INT_MAX) ? INT_MAX : static_cast<int>(free);
}

}  // namespace

// OK with an empty line gives 0, which the callers have to tell apart from the -1 of Cancel.
// Reading stops at the first character that is no digit: "7a" gives 7 and "a7" gives 0.
int ChannelEditor::askNumber(const char* title, const TRect& bounds, ushort helpContext,
                             const char* prompt, const TRect& okBounds, const TRect& cancelBounds,
                             const TRect& lineBounds) {
  auto* d = new TDialog(bounds, title);
  d->helpCtx = helpContext;
  if (prompt != nullptr) d->insert(new TStaticText(TRect(4, 1, 38, 2), prompt));
  d->insert(new TButton(okBounds, "~O~k", cmOK, bfDefault));
  d->insert(new TButton(cancelBounds, "~C~ancel", cmCancel, bfNormal));
  // The limit of 3 includes the terminator, so two characters fit and the largest answer is 99.
  auto* line = new TInputLine(lineBounds, 3);
  d->insert(line);
  // execView runs the dialog until it is closed. Without a desktop the question counts as
  // cancelled.
  const ushort result = TProgram::deskTop != nullptr ? TProgram::deskTop->execView(d) : cmCancel;
  int n = 0;
  for (const char* p = line->data; std::isdigit(static_cast<unsigned char>(*p)); ++p) n = n * 10 + (*p - '0');
  // Destroying the dialog also destroys its input line, so the number has to be read before this.
  TObject::destroy(d);
  return result == cmCancel ? -1 : n;
}

void ChannelEditor::gotoChannel() {
  // A field with a wrong value keeps the focus, and no question is asked.
  if (!validateCurrent()) return;
  for (;;) {
    const int n = askNumber("Goto channel Number ?", TRect(23, 8, 55, 15), hcNoContext, nullptr,
                            TRect(4, 4, 13, 6), TRect(14, 4, 24, 6), TRect(10, 2, 18, 3));
    if (n < 0) return;
    // A number outside 1 to 15 brings the question again, while one in range that the list does
    // not hold ends the command after the message.
    if (n >= 1 && n <= 15) {
      sortAndRefresh();
      bool found = false;
      const std::int16_t s = findChannel(static_cast<std::uint16_t>(n), found, true, 1);
      if (!found) {
        messageBox(mfError, "Channel %d is not available.", n);
        return;
      }
      scrollTo(s);
      // A list of fewer than ten channels is always shown from slot 0, so the channel is reached
      // by moving the focus: slot 4 is row 4.
      if (topSlot != s) focusField(1, s - topSlot);
      return;
    }
    messageBox(mfError, "Channel %d is not available.", n);
  }
}

void ChannelEditor::copyChannel() {
  // The number is read before the sort, because afterwards the same row may show another channel.
  // The slot is then found by number.
  const int n = rowNumber(findFocus().row);
  sortAndRefresh();
  bool found = false;
  const std::int16_t s = findChannel(static_cast<std::uint16_t>(n), found, true, 1);
  if (found) {
    copiedNumber = static_cast<std::int16_t>(n);
    getSlot(copyBuffer, 0, s);
  } else {
    soundBell();
  }
}

void ChannelEditor::cutChannel() {
  const int n = rowNumber(findFocus().row);
  sortAndRefresh();
  bool found = false;
  const std::int16_t s = findChannel(static_cast<std::uint16_t>(n), found, true, 1);
  if (found) {
    // The slot is copied before it is cleared. Unlike the clearing in refresh, this one passes
    // true to mark the list as changed, and rememberTop then sorts and redraws it.
    getSlot(copyBuffer, 0, s);
    clearSlot(0, s, true);
    rememberTop();
  } else {
    soundBell();
  }
}

void ChannelEditor::pasteChannel() {
  bool found = false;
  findChannel(static_cast<std::uint16_t>(copiedNumber), found, false, 1);
  std::int16_t number = copiedNumber;
  // The copied channel is usually still listed, so a second one needs another number. If its
  // number is free, the channel is pasted without a question.
  if (found) {
    for (;;) {
      const int m = askNumber("Channel used.", TRect(17, 8, 59, 15), hcDialog,
                              "Please enter a new channel number.", TRect(6, 4, 17, 6),
                              TRect(19, 4, 31, 6), TRect(15, 2, 23, 3));
      // Cancel leaves the list without the pasted channel.
      if (m < 0) {
        rememberTop();
        return;
      }
      bool used = false;
      findChannel(static_cast<std::uint16_t>(m), used, false, 1);
      if (used) continue;
      if (m < 1 || m > 15) {
        messageBox("Channel Number out of range.", mfWarning | mfOKButton);
        continue;
      }
      number = static_cast<std::int16_t>(m);
      // The record takes the new number as well, so that it agrees with setNumber below.
      // copiedNumber keeps the old one, and the next paste tests that again.
      copyBuffer.number = number;
      break;
    }
  }
  // The channel goes into the first free slot of the sorted list; a full list has none.
  sortAndRefresh();
  // After sorting, the count is also the index of the first free slot: 4 channels fill slots 0 to
  // 3, and the new one goes to slot 4.
  const std::int16_t s = countChannels(0);
  if (s >= kChannelsPerList) {
    messageBox(mfError, "No more space for channels in transceiver. (Currently maximum of %d)", int(s));
    rememberTop();
    return;
  }
  setNumber(s, 0, number);
  setSlot(copyBuffer, 0, s);
  rememberTop();
}

void ChannelEditor::swapChannels() {
  if (!validateCurrent()) return;
  for (;;) {
    const int n = askNumber("Swap with which channel ?", TRect(17, 8, 59, 15), hcDialog, nullptr,
                            TRect(6, 4, 17, 6), TRect(19, 4, 31, 6), TRect(15, 2, 23, 3));
    if (n < 0) return;
    if (n == 0 || n > 15) {
      messageBox(mfError, "Channel %d is not available.", n);
      continue;
    }
    // The exchange is made with the channel in the top row, read before the sort can change that
    // row.
    const int top = rowNumber(0);
    sortAndRefresh();
    bool found = false;
    const std::int16_t a = findChannel(static_cast<std::uint16_t>(top), found, true, 1);
    if (!found) continue;
    const std::int16_t b = findChannel(static_cast<std::uint16_t>(n), found, true, 1);
    // A number that is not in the list brings the question again; Cancel ends it.
    if (!found) continue;
    ChannelSlot ra, rb;
    // Both records are copied out before either is written back, or the second would be lost.
    getSlot(ra, 0, a);
    getSlot(rb, 0, b);
    setSlot(ra, 0, b);
    setSlot(rb, 0, a);
    refresh(true, b);
    setModified(0);
    return;
  }
}

void ChannelEditor::standardOptionsDialog() {
  const bool export5860 = isExportModel();
  auto* d = new TDialog(TRect(0, 0, 80, 23), "Standard Channel Options");
  auto* sideband = new TRadioButtons(
      TRect(37, 4, 55, 7),
      new TSItem("Force Upper", new TSItem("Force Lower", new TSItem("Front Panel", nullptr))));
  d->insert(sideband);
  auto* sidebandLabel = new TLabel(TRect(33, 3, 54, 4), "Side~B~and ?", sideband);
  d->insert(sidebandLabel);
  auto* emergency = new TRadioButtons(TRect(5, 9, 25, 11), new TSItem("On", new TSItem("Off", nullptr)));
  d->insert(emergency);
  auto* emergencyLabel = new TLabel(TRect(1, 8, 25, 9), "~E~mergency ?", emergency);
  d->insert(emergencyLabel);
  d->insert(new TStaticText(TRect(5, 19, 70, 20), "Press Tab to move between fields."));
  d->insert(new TButton(TRect(60, 17, 75, 19), "~O~k", cmOK, bfDefault));
  d->insert(new TButton(TRect(60, 19, 75, 21), "~C~ancel", cmCancel, bfNormal));
  auto* selcall = new TRadioButtons(TRect(5, 4, 21, 6), new TSItem("On", new TSItem("Off", nullptr)));
  d->insert(selcall);
  d->insert(new TLabel(TRect(1, 3, 27, 4), "~S~elcall?", selcall));
  if (export5860) {
    // The group that does not apply is hidden and not left out, so the dialog's data always has
    // three words.
    emergency->hide();
    emergencyLabel->hide();
  } else {
    sideband->hide();
    sidebandLabel->hide();
  }

  StandardSettings& st = standardSettings;
  // setData and getData go through the views in the order of insertion, so this order must match
  // that of the three radio groups: sideband, emergency, selcall. Labels, texts and buttons take
  // no data.
  std::uint16_t record[3] = {st.sidebandIndex, st.emergencyIndex, st.selcallIndex};
  d->setData(record);
  const ushort result = TProgram::deskTop != nullptr ? TProgram::deskTop->execView(d) : cmCancel;
  // Cancel leaves the settings and the configuration as they were.
  if (result != cmCancel) {
    d->getData(record);
    st.sidebandIndex = record[0];
    st.emergencyIndex = record[1];
    st.selcallIndex = record[2];
    auto put = [](char (&text)[6], const char* value) {
      // Zeroing the whole field first removes the rest of a longer old text and guarantees the
      // terminator.
      std::memset(text, 0, sizeof text);
      std::strncpy(text, value, sizeof text - 1);
    };
    if (export5860) {
      // The order follows the radio buttons and differs from that of the grid's sideband field.
      // Choice 2, "Front Panel", gives "LU"; an index above 2 falls back to "U".
      static const char* const kSidebands[] = {"U", "L", "LU"};
      put(st.sideband, kSidebands[record[0] < 3 ? record[0] : 0]);
    } else {
      put(st.emergency, record[1] == 0 ? "E" : "");
    }
    put(st.selcall, record[2] == 0 ? "S" : "");
    // The selcall text is stored for both models, but only the one of sideband and emergency that
    // the dialog showed.
    if (configFile != nullptr) {
      configFile->set(13, st.selcall);
      if (export5860) {
        configFile->set(11, st.sideband);
      } else {
        configFile->set(12, st.emergency);
      }
    }
  }
  TObject::destroy(d);
}

void ChannelEditor::showBuildInfo() {
  // The arguments must match the format in order and type: time before date, %lu for the heap and
  // %d for the stack. Time and date are fixed when this source is compiled, while the memory
  // figures are taken afresh at each call.
  messageBox(mfInformation,
             "KV %s for %s Tcvrs\nProduced %s %s\nHeap space %lu Channels %d\nStack space %d",
             kVersion, isExportModel() ? "5860" : "5720", __TIME__, __DATE__, freeHeapBytes(),
             int(countChannels(0)), freeStackBytes());
}

// The file name line and the file information pane of a file dialog. The list of such a dialog
// broadcasts cmFileFocused with a pointer to the focused entry (a TSearchRec, or a record that
// begins with one); the name line shows the entry's name unless the user is typing in it, the
// pane shows the listed directory and pattern, and the entry's name, size, date, time and
// attributes. Both learn the directory and the pattern from their owner, which implements
// TFileListOwner.
#pragma once

#include <cstdint>

#include "platform/tv/inputline.h"
#include "platform/tv/view.h"

// Commands of file dialogs: open, replace, clear, and the check of the first pattern.
inline constexpr ushort cmFileOpen = 1001, cmFileReplace = 1002, cmFileClear = 1003,
                        cmFileInit = 1004;
// Broadcast of a file list: the focused entry changed (info pointer: the TSearchRec).
inline constexpr ushort cmFileFocused = 102;

// One directory entry as a file list shows it.
struct TSearchRec {
  std::uint8_t attr = 0;    // DOS attributes (01h read-only, 10h directory, ...)
  std::uint16_t time = 0;   // DOS packed time
  std::uint16_t date = 0;   // DOS packed date
  std::int32_t size = 0;    // bytes
  char name[13] = {};       // "NAME.EXT", terminated
};

// What a dialog with a file list tells its name line and information pane.
class TFileListOwner {
 public:
  virtual ~TFileListOwner() = default;
  // The listed directory with a trailing backslash, or empty for the current directory.
  virtual const char* fileListDirectory() const = 0;
  // The search pattern ("*.KVM").
  virtual const char* fileListWildCard() const = 0;
};

class TFileInputLine : public TInputLine {
 public:
  TFileInputLine(const TRect& bounds, int aCapacity);
  // On cmFileFocused, while the line is not selected: the entry's name, a directory followed by
  // "\" and the owner's pattern.
  void handleEvent(TEvent& event) override;
};

class TFileInfoPane : public TView {
 public:
  explicit TFileInfoPane(const TRect& bounds);

  // Line 0: the owner's directory and pattern as a full path. Line 1 for an entry with a name:
  // the name, the size (or "Directory"), the date ("Jun 30, 1993"), the time ("09:49pm") and the
  // attribute letters R, H, S, A.
  void draw() override;
  void handleEvent(TEvent& event) override;
  TPalette& getPalette() const override;

  const TSearchRec& focusedEntry() const { return fileBlock; }

 protected:
  TSearchRec fileBlock;
};

// The file dialog of KM: a full-width file dialog whose list shows each channel data file with
// its file comment.
//
// KFileDialog answers a plain file name with the extension ".kvm" and no drive or directory
// (the caller puts the data directory in front). KFileList lists the files of a directory that
// match a pattern (never directories), sorted by name, each line a read-only marker ("*"), the
// name and the comment; KFileCollection holds the listed FileEntry records. The comments come
// from the comment index (commentIndex), which reads a file's header the first time the file is
// listed; a directory other than the index's is listed with the comments read from the headers.
#pragma once

#include <cstddef>
#include <string>

#include "platform/tv/collection.h"
#include "platform/tv/dialog.h"
#include "platform/tv/fileinfo.h"
#include "platform/tv/listviewer.h"

class TScrollBar;

// One listed file: the search record (so the information pane can show it) and its comment.
struct FileEntry : TSearchRec {
  char comment[40] = {};  // at most 39 characters, terminated
};

class KFileCollection : public TSortedCollection {
 public:
  KFileCollection(ccIndex aLimit, ccIndex aDelta) : TSortedCollection(aLimit, aDelta) {}

  // Equal names are equal; ".." after every other name; a directory after a file; otherwise
  // the names in C string order.
  int compare(const void* key1, const void* key2) const override;
  void freeItem(void* item) override;

  FileEntry* entry(ccIndex index) const { return static_cast<FileEntry*>(at(index)); }
};

class KFileList : public TSortedListBox {
 public:
  // A sorted list box of one column; reads the pattern relative to the current directory.
  KFileList(const TRect& bounds, const char* aWildCard, TScrollBar* aScrollBar);
  ~KFileList() override;

  std::size_t dataSize() override { return 0; }
  void getData(void*) override {}
  void setData(void*) override {}
  // A double click ends the choice (cmOK into the event queue); the rest as the sorted list box.
  void handleEvent(TEvent& event) override;
  // Focuses the item and tells the owner (cmFileFocused with the entry).
  void focusItem(int item) override;
  // "*" for a read-only file, else " "; the name padded to 15 characters; the comment.
  void getText(char* dest, int item, int maxLen) override;
  // The search record of what was typed: the name in upper case; the directory attribute
  // when the text begins with '.'.
  const void* getKey(const char* s) override;

  // Lists the files matching a pattern with its directory ("C:\DATA\*.KVM"), or the directory
  // and the pattern joined (at most 79 characters).
  void readDirectory(const char* pattern);
  void readDirectory(const char* directory, const char* pattern);

  KFileCollection* fileCollection() const { return static_cast<KFileCollection*>(items); }

 private:
  // The comment of an entry of the directory dir (with a trailing separator, or empty).
  static void fillComment(FileEntry& entry, const std::string& dir, bool useIndex);

  FileEntry searchKey_;
};

class KFileDialog : public TDialog, public TFileListOwner {
 public:
  // wildCard "*.kvm"; directory with a trailing backslash (or empty: the current directory);
  // the title; the label of the name line ("~N~ame of File").
  KFileDialog(const char* aWildCard, const char* aDirectory, const char* aTitle,
              const char* inputLabel);
  ~KFileDialog() override = default;

  void shutDown() override;
  bool valid(ushort command) override;
  // The chosen name (getFileName), at most dataSize() - 1 characters.
  void getData(void* rec) override;
  // The name line's text; a text with wildcards is checked as cmFileInit and the name line gets
  // the focus.
  void setData(void* rec) override;
  // The dialog's own keys; cmFileOpen, cmFileReplace and cmFileClear end the choice.
  void handleEvent(TEvent& event) override;

  // The first word of the name line: only its name part, with ".kvm" (drive, directory and any
  // extension dropped); an empty name part gives the pattern's name part with ".kvm".
  std::string getFileName() const;

  const char* fileListDirectory() const override { return directory.c_str(); }
  const char* fileListWildCard() const override { return wildCard; }

  TFileInputLine* fileName = nullptr;
  KFileList* fileList = nullptr;
  char wildCard[80] = {};
  std::string directory;

 private:
  // A directory to list ("" the current one): false, after the error box, when it cannot be.
  bool checkDirectory(const std::string& dir);
  void setWildCard(const std::string& pattern);
};

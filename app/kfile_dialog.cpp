/*
 * Runs a file selection dialog whose list shows a comment beside each name. KFileList searches a
 * directory, fills a sorted KFileCollection and broadcasts the focused entry to its owner, so that
 * other views of the dialog can follow. KFileDialog joins that list to a name line: the ending
 * command is passed to valid, which either accepts the name or lists again and keeps the dialog
 * open. The chosen name is always rebuilt by getFileName, so checking and reading the result see
 * the same text.
 */
#include "app/kfile_dialog.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <new>

#include "chanstore/comment_index.h"
#include "platform/dos/attributes.h"
#include "platform/dos/drives.h"
#include "platform/dos/errors.h"
#include "platform/dos/search.h"
#include "platform/tv/button.h"
#include "platform/tv/drawbuffer.h"
#include "platform/tv/label.h"
#include "platform/tv/msgbox.h"
#include "platform/tv/scrollbar.h"
#include "platform/tv/stattext.h"

namespace {

// One less than the size of wildCard, which leaves room for the terminator.
constexpr std::size_t kMaxPath = 79;
constexpr std::size_t kNameWidth = 15;
constexpr std::size_t kMaxEntryComment = sizeof(FileEntry::comment) - 1;

// A DOS path taken apart: drive ("C:"), directory (with its trailing separator), name and
// extension (with its dot).
struct PathParts {
  std::string drive, dir, name, ext;
};

// C:\DATA\*.KVM gives "C:", "\DATA\", "*" and ".KVM". The dot is searched only behind the last
// separator, so a dot in a directory name is not taken for an extension. With several dots the
// last one starts the extension.
PathParts splitPath(const std::string& path) {
  PathParts p;
  std::size_t pos = 0;
  if (path.size() >= 2 && path[1] == ':') {
    p.drive = path.substr(0, 2);
    pos = 2;
  }
  const std::size_t sep = path.find_last_of("\\/");
  if (sep != std::string::npos && sep >= pos) {
    p.dir = path.substr(pos, sep + 1 - pos);
    pos = sep + 1;
  }
  const std::string rest = path.substr(pos);
  const std::size_t dot = rest.rfind('.');
  if (dot == std::string::npos) {
    p.name = rest;
  } else {
    p.name = rest.substr(0, dot);
    p.ext = rest.substr(dot);
  }
  return p;
}

bool hasWildcards(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// The full DOS form of a directory ("" the current one), upper case, without a trailing
// backslash; empty when it cannot be resolved.
std::string fullDirectory(const std::string& dir) {
  std::string in = dir;
  while (in.size() > 1 && (in.back() == '\\' || in.back() == '/') &&
         !(in.size() == 3 && in[1] == ':')) {
    in.pop_back();
  }
  // An empty path and a bare drive both mean a current directory, so they become "." and "C:."
  // before being expanded.
  if (in.empty() || (in.size() == 2 && in[1] == ':')) in += '.';
  std::string out;
  if (dos::expandPath(in, out) != 0) return {};
  while (!out.empty() && (out.back() == '\\' || out.back() == '/')) out.pop_back();
  // DOS names ignore case, while sameDirectory compares the strings exactly.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool sameDirectory(const std::string& a, const std::string& b) {
  const std::string fa = fullDirectory(a);
  // Without the test for empty, two directories that cannot be resolved would count as the same
  // one.
  return !fa.empty() && fa == fullDirectory(b);
}

}  // namespace

// --- KFileCollection

int KFileCollection::compare(const void* key1, const void* key2) const {
  const auto* a = static_cast<const TSearchRec*>(key1);
  const auto* b = static_cast<const TSearchRec*>(key2);
  const int byName = std::strncmp(a->name, b->name, sizeof a->name);
  if (byName == 0) return 0;
  // The name order is used only between two files or two directories. A search key that getKey
  // marks as a directory therefore sorts behind all files.
  if (std::strcmp(a->name, "..") == 0) return 1;
  if (std::strcmp(b->name, "..") == 0) return -1;
  const bool dirA = (a->attr & dos::faDirectory) != 0;
  const bool dirB = (b->attr & dos::faDirectory) != 0;
  if (dirA != dirB) return dirA ? 1 : -1;
  return byName;
}

// The collection knows its items only as void pointers; the cast gives delete the type that
// readDirectory allocated.
void KFileCollection::freeItem(void* item) { delete static_cast<FileEntry*>(item); }

// --- KFileList

KFileList::KFileList(const TRect& bounds, const char* aWildCard, TScrollBar* aScrollBar)
    : TSortedListBox(bounds, 1, aScrollBar) {
  // This first read happens before the list is inserted, so its broadcast has no owner to reach.
  // KFileDialog reads again once its views are in place.
  readDirectory(aWildCard);
}

KFileList::~KFileList() {
  TCollection* last = items;
  // Cleared first, so that nothing running during the destruction can reach the old entries
  // through items.
  items = nullptr;
  TCollection::destroy(last);
}

void KFileList::handleEvent(TEvent& event) {
  // The double click is replaced by a queued cmOK and then cleared, so the base class does not
  // handle the same click again.
  if (event.what == evMouseDown && (event.mouse.eventFlags & meDoubleClick)) {
    TEvent ok;
    ok.what = evCommand;
    ok.message = MessageEvent{cmOK, nullptr};
    putEvent(ok);
    clearEvent(event);
    return;
  }
  TSortedListBox::handleEvent(event);
}

void KFileList::focusItem(int item) {
  TSortedListBox::focusItem(item);
  // An empty list can still be told to focus item 0, for which there is no entry to send.
  if (items != nullptr && item >= 0 && item < items->getCount()) {
    message(owner, evBroadcast, cmFileFocused, items->at(item));
  }
}

void KFileList::getText(char* dest, int item, int maxLen) {
  // Set first, so that each early return leaves an empty string. The buffer needs maxLen + 1
  // bytes, because the terminator follows up to maxLen characters.
  dest[0] = '\0';
  if (items == nullptr || item < 0 || item >= items->getCount() || maxLen <= 0) return;
  const FileEntry* e = fileCollection()->entry(item);
  std::string line = (e->attr & dos::faReadOnly) ? "*" : " ";
  line.append(e->name, strnlen(e->name, sizeof e->name - 1));
  if (line.size() < 1 + kNameWidth) line.append(1 + kNameWidth - line.size(), ' ');
  line.append(e->comment, strnlen(e->comment, kMaxEntryComment));
  const std::size_t n = std::min(line.size(), static_cast<std::size_t>(maxLen));
  std::memcpy(dest, line.data(), n);
  dest[n] = '\0';
}

const void* KFileList::getKey(const char* s) {
  // The list never holds directories, so an upper-case letter typed with Shift searches the
  // files like any other letter.
  searchKey_ = FileEntry{};
  if (s[0] == '.') searchKey_.attr = dos::faDirectory;
  // Stops one short of the array, so the cleared last byte remains as terminator. The returned
  // pointer leads to a member that the next call overwrites.
  for (std::size_t i = 0; s[i] != '\0' && i < sizeof searchKey_.name - 1; ++i) {
    searchKey_.name[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[i])));
  }
  return &searchKey_;
}

void KFileList::readDirectory(const char* directory, const char* pattern) {
  std::string path = std::string(directory != nullptr ? directory : "") +
                     (pattern != nullptr ? pattern : "");
  if (path.size() > kMaxPath) path.resize(kMaxPath);
  readDirectory(path.c_str());
}

void KFileList::fillComment(FileEntry& entry, const std::string& dir, bool useIndex) {
  std::string comment;
  // The index is asked by bare name, as it covers a single directory; reading a header directly
  // needs the directory in front. useIndex may be true only when commentIndex is not null, since
  // it is not tested again here.
  if (useIndex) {
    if (!commentIndex->lookup(entry.name, comment)) commentIndex->addFromFile(entry.name, comment);
  } else {
    CommentIndex::readHeaderComment(dir + entry.name, comment);
  }
  const std::size_t n = std::min(comment.size(), kMaxEntryComment);
  // Clearing the whole field before copying at most 39 characters guarantees the terminator.
  std::memset(entry.comment, 0, sizeof entry.comment);
  std::memcpy(entry.comment, comment.data(), n);
}

void KFileList::readDirectory(const char* pattern) {
  const std::string path = pattern != nullptr ? pattern : "";
  const PathParts parts = splitPath(path);
  const std::string dir = parts.drive + parts.dir;
  // The index holds the comments of its own directory only.
  const bool useIndex = commentIndex != nullptr && sameDirectory(dir, commentIndex->directory());

  auto* collection = new KFileCollection(5, 5);
  dos::SearchRec found;
  int result = dos::findFirst(path, dos::faReadOnly | dos::faArchive, found);
  bool tooMany = false;
  for (; result == 0; result = dos::findNext(found)) {
    if ((found.attr & dos::faDirectory) || found.name == "." || found.name == "..") continue;
    auto* entry = new (std::nothrow) FileEntry;
    // When memory runs out the search stops, but the entries found so far are still shown after
    // the warning.
    if (entry == nullptr) {
      tooMany = true;
      break;
    }
    entry->attr = found.attr;
    entry->time = found.time;
    entry->date = found.date;
    // The record holds a signed size: 3,000,000,000 bytes would turn negative, so it is stored as
    // 2,147,483,647.
    entry->size = static_cast<std::int32_t>(std::min<std::uint32_t>(found.size, 0x7FFFFFFF));
    const std::size_t n = std::min(found.name.size(), sizeof entry->name - 1);
    std::memcpy(entry->name, found.name.data(), n);
    entry->name[n] = '\0';
    fillComment(*entry, dir, useIndex);
    collection->insert(entry);
  }
  if (tooMany) messageBox("Too many files", mfWarning | mfOKButton);
  // The list takes over the new collection and disposes of the previous one.
  newList(collection);
  // With no files, focusItem sends nothing and the information pane would keep showing the last
  // file. The broadcast is handled before message returns, so a local record is enough.
  FileEntry none;
  message(owner, evBroadcast, cmFileFocused,
          collection->getCount() > 0 ? collection->at(0) : static_cast<void*>(&none));
}

// --- KFileDialog

KFileDialog::KFileDialog(const char* aWildCard, const char* aDirectory, const char* aTitle,
                         const char* inputLabel)
    : TWindowInit(&TDialog::initFrame), TDialog(TRect(0, 0, 80, 23), aTitle) {
  // The pattern must be set before the views are made, because the name line and the list both
  // start from it.
  setWildCard(aWildCard != nullptr ? aWildCard : "");
  directory = aDirectory != nullptr ? aDirectory : "";
  const char* label = inputLabel != nullptr ? inputLabel : "";

  fileName = new TFileInputLine(TRect(3, 2, 31, 3), int(kMaxPath) + 1);
  fileName->setText(wildCard);
  insert(fileName);
  // cstrlen leaves out the tildes that mark the hot key: "~N~ame of File" counts as 12, so the
  // label ends at column 15.
  insert(new TLabel(TRect(2, 1, 3 + cstrlen(label), 2), label, fileName));
  auto* bar = new TScrollBar(TRect(58, 5, 59, 19));
  insert(bar);
  fileList = new KFileList(TRect(3, 5, 58, 19), wildCard, bar);
  insert(fileList);
  insert(new TLabel(TRect(2, 4, 8, 5), "~F~iles", fileList));
  insert(new TButton(TRect(62, 17, 78, 19), "~O~K", cmFileOpen, bfDefault));
  insert(new TButton(TRect(62, 20, 78, 22), "~C~ancel", cmCancel, bfNormal));
  insert(new TFileInfoPane(TRect(3, 20, 58, 22)));
  insert(new TStaticText(TRect(35, 1, 78, 4),
                         "Use the arrow keys to highlight the desired file, then press Enter to "
                         "select that file."));
  selectNext(false);
  selectNext(false);
  // Now the list has its owner, and the given directory is used instead of the current one.
  fileList->readDirectory(directory.c_str(), wildCard);
}

void KFileDialog::setWildCard(const std::string& pattern) {
  const std::size_t n = std::min(pattern.size(), sizeof wildCard - 1);
  std::memset(wildCard, 0, sizeof wildCard);
  std::memcpy(wildCard, pattern.data(), n);
}

void KFileDialog::shutDown() {
  // The base class destroys the views, so the pointers are dropped first; the methods that use
  // them test for null.
  fileName = nullptr;
  fileList = nullptr;
  TDialog::shutDown();
}

// "  C:\DATA\LIST.TXT old" is trimmed and cut at the space, then reduced to LIST, giving
// "LIST.kvm". An empty line with the pattern "*.kvm" gives "*.kvm", which valid treats as a
// request to list.
std::string KFileDialog::getFileName() const {
  std::string text = fileName != nullptr ? std::string(fileName->data) : std::string();
  const std::size_t start = text.find_first_not_of(' ');
  text = start == std::string::npos ? std::string() : text.substr(start);
  text = text.substr(0, text.find(' '));
  std::string name = splitPath(text).name;
  if (name.empty()) name = splitPath(wildCard).name;
  return name + ".kvm";
}

void KFileDialog::getData(void* rec) {
  const std::string name = getFileName();
  const std::size_t room = dataSize();
  // Without this test, room - 1 would wrap around to a huge length.
  if (room == 0) return;
  const std::size_t n = std::min(name.size(), room - 1);
  auto* out = static_cast<char*>(rec);
  std::memcpy(out, name.data(), n);
  out[n] = '\0';
}

void KFileDialog::setData(void* rec) {
  TDialog::setData(rec);
  if (fileName != nullptr && fileName->data[0] != '\0' && hasWildcards(fileName->data)) {
    // The result is ignored: the call is made for the new listing, and cmFileInit keeps valid from
    // moving the focus to the list.
    valid(cmFileInit);
    fileName->select();
  }
}

void KFileDialog::handleEvent(TEvent& event) {
  // The base class goes first and clears what it handles; only a command left over can end the
  // dialog here.
  TDialog::handleEvent(event);
  if (event.what == evCommand) {
    switch (event.message.command) {
      case cmFileOpen:
      case cmFileReplace:
      case cmFileClear:
        endModal(event.message.command);
        clearEvent(event);
        break;
      default:
        break;
    }
  }
}

bool KFileDialog::checkDirectory(const std::string& dir) {
  dos::SearchRec probe;
  const int result = dos::findFirst(dir + "*.*", dos::faAnyFile, probe);
  // An empty directory reports no more files, which still proves that it exists.
  if (result == 0 || result == dos::kErrNoMoreFiles) return true;
  messageBox("Invalid drive or directory", mfError | mfOKButton);
  if (fileName != nullptr) fileName->select();
  return false;
}

// Called with the command that wants to end the dialog; false keeps it open. Cancel and clear pass
// without a look at the name, any other command must survive the checks below.
bool KFileDialog::valid(ushort command) {
  if (command == cmValid) return true;
  if (!TDialog::valid(command)) return false;
  const std::string name = getFileName();
  if (command == cmCancel || command == cmFileClear) return true;
  if (fileList == nullptr) return true;

  // A pattern such as A*.kvm asks for a new listing and is not a choice, so this branch returns
  // false even when it succeeds.
  if (hasWildcards(name)) {
    const PathParts parts = splitPath(name);
    const std::string dir = parts.drive + parts.dir;
    if (!checkDirectory(dir)) return false;
    directory = dir;
    setWildCard(parts.name + parts.ext);
    if (command != cmFileInit) fileList->select();
    fileList->readDirectory(directory.c_str(), wildCard);
    return false;
  }

  std::uint8_t attr = 0;
  // A result of 0 means the attributes were read. A name that belongs to a directory is opened in
  // the list instead of being accepted.
  if (dos::getFileAttributes(name, attr) == 0 && (attr & dos::faDirectory)) {
    const std::string dir = name + "\\";
    if (!checkDirectory(dir)) return false;
    directory = dir;
    if (command != cmFileInit) fileList->select();
    fileList->readDirectory(directory.c_str(), wildCard);
    return false;
  }

  // Only the form of the name is judged, not whether the file exists: LONGNAMES.kvm fails because
  // its name part has nine characters.
  if (dos::fitsEightDotThree(name)) return true;
  messageBox("Invalid file name.", mfError | mfOKButton);
  return false;
}

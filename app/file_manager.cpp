/*
 * Carries out the commands for channel data files, such as loading, saving, renaming and setting
 * their location, and hands out serial numbers. handleEvent passes each command it knows to one
 * method, and the methods that act on a picked file share chooseFile and report failures in a
 * message box. current describes the list being edited, and the modified flag of list 0 tells
 * save, offerToSave and quit whether anything is unsaved. startUp has to run before the file
 * commands, since it sets dataDir, opens the comment index and records the directory that the
 * destructor returns to.
 */
#include "app/file_manager.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "app/channel_data_file.h"
#include "app/channel_editor.h"
#include "app/commands.h"
#include "app/kfile_dialog.h"
#include "chanstore/comment_index.h"
#include "chanstore/configfile.h"
#include "platform/dos/attributes.h"
#include "platform/dos/drives.h"
#include "platform/dos/errors.h"
#include "platform/dos/files.h"
#include "platform/dos/search.h"
#include "platform/tv/button.h"
#include "platform/tv/desktop.h"
#include "platform/tv/dialog.h"
#include "platform/tv/inputline.h"
#include "platform/tv/label.h"
#include "platform/tv/msgbox.h"
#include "platform/tv/program.h"
#include "platform/tv/stattext.h"
#include "platform/tv/window.h"

static_assert(offsetof(FileManager::ListFile, comment) == 128,
              "the printout finds the comment 128 bytes behind the name");

// Empty until it is assigned; merge tests it and does nothing without it.
std::function<TView*(const TRect&)> FileManager::makeCopyMoveScreen;

// Null when no file manager is set or when the pointer refers to an object of another type.
FileManager* theFileManager() { return dynamic_cast<FileManager*>(fileManager); }

namespace {

// The work buffer that a file's contents pass through.
constexpr std::size_t kFileBufferSize = 2048;
// Configuration item 0: the channel data directory, 80 bytes.
constexpr int kDataDirectoryItem = 0;
constexpr std::size_t kConfigTextSize = 80;

// The framework's record of the Save As dialog: its input lines in insertion order.
struct SaveAsRecord {
  char comment[FileManager::kCommentSize];
  char name[FileManager::kNameChars + 1];
};
// The dialog copies its fields as one run of bytes, so the record may have no padding. comment
// comes first because saveAs inserts the comment line before the name line.
static_assert(sizeof(SaveAsRecord) == 49);

// --- message boxes --------------------------------------------------------------------------

// A box with a formatted text (shown as it is: a "%" in a file name is just a character).
ushort vbox(ushort helpCtx, ushort options, const char* fmt, va_list args) {
  // The first vsnprintf just measures, and it uses up its argument list, so it gets a copy and
  // args stays fresh for the second call. A format that fails or gives no characters leads to an
  // empty text.
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  std::string text(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(text.data(), text.size() + 1, fmt, args);
  return messageBox(text.c_str(), options, helpCtx);
}

__attribute__((format(printf, 1, 2))) void errorBox(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  vbox(hcNoContext, mfError | mfOKButton, fmt, args);
  va_end(args);
}

__attribute__((format(printf, 1, 2))) void infoBox(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  vbox(hcNoContext, mfInformation | mfOKButton, fmt, args);
  va_end(args);
}

__attribute__((format(printf, 1, 2))) void warningBox(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  vbox(hcNoContext, mfWarning | mfOKButton, fmt, args);
  va_end(args);
}

// A question with Yes and No: true for Yes.
__attribute__((format(printf, 1, 2))) bool askYes(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const ushort result = vbox(hcDialog, mfConfirmation | mfYesButton | mfNoButton, fmt, args);
  va_end(args);
  // Every ending other than the Yes button counts as No.
  return result == cmYes;
}

std::string errorText(int code) { return dos::errorText(code); }

// A text copied into a fixed field, cut to fit and terminated; the rest of the field NULs.
template <std::size_t N>
void setText(char (&field)[N], std::string_view text) {
  std::memset(field, 0, N);
  // The limit N - 1 keeps the last byte NUL however long the text is.
  std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

template <std::size_t N>
std::string textOf(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

// The name of a file without its extension ("BOAT.kvm" -> "BOAT").
std::string baseName(const std::string& name) {
  // Just the last dot counts: "A.B.kvm" gives "A.B", and ".kvm" gives an empty name, which
  // isValidFileName refuses.
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

// True when the directory can be listed.
bool canList(const std::string& directory) {
  dos::SearchRec rec;
  const int result = dos::findFirst(FileManager::joinPath(directory, "*.*"), dos::faAnyFile, rec);
  // A directory without a matching entry reports that there are no more files, which still proves
  // that it can be read.
  return result == 0 || result == dos::kErrNoMoreFiles;
}

// True when the file exists and cannot be opened for writing.
bool cannotWrite(const std::string& path) {
  // A missing file is ruled out first, so that it does not pass for a write-protected one. After
  // that, a failed open gives true whatever its reason, not just for the read-only attribute.
  if (!FileManager::fileExists(path)) return false;
  dos::File file;
  return file.open(path, dos::OpenMode::Write) != 0;
}

// The full DOS form of a directory; the text as it is when it cannot be expanded.
std::string fullDirectory(const std::string& directory) {
  if (directory.empty()) return directory;
  std::string out;
  return dos::expandPath(directory, out) == 0 ? out : directory;
}

void sendToEditor(ushort command) { sendCommand(channelEditor, command); }
void sendToInfoLine(ushort command, char* text) { sendCommand(fileInfoLine, command, text); }

// --- the dialogs ----------------------------------------------------------------------------

TDialog* newFileDialog(const char* title) { return new TDialog(TRect(0, 0, 80, 23), title); }

void addLabelled(TDialog* d, TInputLine* line, const TRect& labelBounds, const char* label) {
  // The label refers to the line, so the line is created and inserted before it. The order of
  // insertion also fixes where the bytes of the line lie in the dialog's record.
  d->insert(line);
  d->insert(new TLabel(labelBounds, label, line));
}

void addButtons(TDialog* d, int top) {
  d->insert(new TButton(TRect(30, top, 45, top + 2), "~O~k", cmOK, bfDefault));
  d->insert(new TButton(TRect(50, top, 65, top + 2), "~C~ancel", cmCancel, bfNormal));
}

// Runs a dialog modally on the desktop with the record; the ending command.
ushort runDialog(TDialog* d, TInputLine* focus, void* record) {
  d->setData(record);
  focus->select();
  const ushort result = TProgram::deskTop->execView(d);
  // After a Cancel the record keeps its old contents. The dialog and the views in it are gone when
  // this method returns, so callers must not use d or focus again.
  if (result != cmCancel) d->getData(record);
  TObject::destroy(d);
  return result;
}

// A one-line dialog (Rename, Comment, Location): the text in and out; false for Cancel.
template <std::size_t N>
bool runOneLineDialog(TDialog* d, TInputLine* line, char (&text)[N]) {
  static_assert(N > 0);
  // The record has the size that the line asks for, which need not be N, because setData and
  // getData work with that many bytes. Both copies stop one byte short of their target, so each
  // text stays terminated.
  std::vector<char> record(line->dataSize(), '\0');
  std::memcpy(record.data(), text, std::min(record.size() - 1, strnlen(text, N)));
  if (runDialog(d, line, record.data()) == cmCancel) return false;
  std::memset(text, 0, N);
  std::memcpy(text, record.data(), std::min(N - 1, strnlen(record.data(), record.size())));
  return true;
}

}  // namespace

// --- construction --------------------------------------------------------------------------

FileManager::FileManager() = default;

FileManager::~FileManager() {
  // Before startUp there is no recorded directory to return to, so a manager that never started
  // leaves drive and directory alone.
  if (started) {
    if (dos::changeDirectory(startDir) != 0)
      errorBox("Could not change directory to %s.", startDir.c_str());
    if (dos::setCurrentDrive(startDrive) != 0)
      errorBox("Could not change to drive %c:.", dos::driveLetter(startDrive));
  }
  if (commentIndex != nullptr && started) {
    delete commentIndex;
    commentIndex = nullptr;
  }
}

void FileManager::handleEvent(TEvent& event) {
  if (event.what != evCommand) return;
  switch (event.message.command) {
    case cmNewFile: newFile(); break;
    case cmLoadFile: load(); break;
    case cmSaveFile: save(); break;
    case cmSaveFileAs: saveAs(); break;
    case cmDeleteFile: deleteFile(); break;
    case cmRenameFile: renameFile(); break;
    case cmMergeLists: merge(); break;
    case cmPrint: print(); break;
    case cmFilePermissions: changePermissions(); break;
    case cmChangeLists: changeLists(); break;
    case cmFileComment: editComment(); break;
    case cmQuitProgram: quit(); break;
    case cmFileLocation: locationDialog(); break;
    case cmProgrammed: printAfterProgramming(); break;
    case cmDosShell: dosShell(); break;
    case cmClearFileName: resetNameAndComment(); break;
    case cmStartUp: startUp(); break;
    case cmAllocateSerialNo: allocateSerialNumber(); break;
    // An unknown command returns with the event intact, so that another handler can take it. A
    // known one is cleared after its method has finished.
    default: return;
  }
  event.what = evNothing;
}

// --- helpers --------------------------------------------------------------------------------

std::string FileManager::forceDataFileExtension(const std::string& name) {
  // A typed extension is replaced, not added to: "BOAT.TXT" and "BOAT" both become "BOAT.kvm".
  const std::size_t dot = name.rfind('.');
  return (dot == std::string::npos ? name : name.substr(0, dot)) + ".kvm";
}

bool FileManager::isValidFileName(const std::string& text) {
  // A drive is refused because the name is joined to dataDir later. The last two tests look at the
  // name with .kvm forced on, so "BOAT.TXT" is judged as "BOAT.kvm", and a name of blanks fails.
  if (text.size() >= 2 && text[1] == ':') return false;
  if (text.find_first_of("*?") != std::string::npos) return false;
  const std::string name = forceDataFileExtension(text);
  const std::string part = baseName(name);
  if (part.find_first_not_of(' ') == std::string::npos) return false;
  return dos::fitsEightDotThree(name);
}

bool FileManager::fileExists(const std::string& path) {
  dos::File file;
  // A file that exists but cannot be opened for reading counts as absent here.
  return file.open(path, dos::OpenMode::Read) == 0;
}

std::string FileManager::joinPath(const std::string& directory, const std::string& name) {
  // An empty directory stands for the root. An empty name is allowed and yields the directory with
  // a separator at its end, which is how chooseFile builds the directory for its dialog.
  if (directory.empty()) return "\\" + name;
  const char last = directory.back();
  if (last == '\\' || last == '/') return directory + name;
  return directory + "\\" + name;
}

bool FileManager::createDirectoryPath(const std::string& path, int& error) {
  // Works in three steps: cut the path into its directories, check the names of those still to be
  // made, then make them from the left. A failure in the last step leaves the directories made so
  // far on the disk.
  error = 0;
  // The directories of the path from the left ("C:\", "C:\TMP", "C:\TMP\NEW").
  std::vector<std::string> dirs;
  std::string sofar;
  std::size_t pos = 0;
  bool first = true;
  while (pos <= path.size()) {
    std::size_t sep = path.find_first_of("\\/", pos);
    if (sep == std::string::npos) sep = path.size();
    std::string piece = path.substr(pos, sep - pos);
    // The first piece keeps the backslash behind it, so "C:\" stays whole.
    if (first && sep < path.size()) piece += path[sep];
    first = false;
    pos = sep + 1;
    // Doubled separators and one at the end of the path give empty pieces, which add no directory.
    if (piece.empty()) continue;
    if (!sofar.empty() && sofar.back() != '\\' && sofar.back() != '/') sofar += '\\';
    sofar += piece;
    std::string dir = sofar;
    // A separator at the end is dropped, except in a lone "\" and in "C:\", since "C:" alone would
    // mean the current directory of that drive.
    while (dir.size() > 1 && (dir.back() == '\\' || dir.back() == '/') &&
           !(dir.size() == 3 && dir[1] == ':'))
      dir.pop_back();
    dirs.push_back(dir);
  }
  // A directory that would be made with a name DOS refuses stops the whole path before
  // anything is made.
  for (const std::string& dir : dirs) {
    if (canList(dir)) continue;
    const std::size_t cut = dir.find_last_of("\\/:");
    // The test sees the last part of the path alone, "TMP" for "C:\TMP", and directories that can
    // already be listed skip it.
    if (!dos::nameAllowed(cut == std::string::npos ? dir : dir.substr(cut + 1))) {
      error = dos::kErrPathNotFound;
      return false;
    }
  }
  for (const std::string& dir : dirs) {
    if (canList(dir)) continue;
    error = dos::makeDirectory(dir);
    if (error != 0) return false;
  }
  // This can be false while error is still 0, so the caller has to supply a reason of its own, as
  // locationDialog does.
  return canList(path);
}

TRect FileManager::centredSaveBoxRect() {
  TRect desk(0, 0, 80, 23);
  if (TProgram::deskTop != nullptr) desk = TProgram::deskTop->getExtent();
  const int width = 40, height = 9;
  // On an 80 by 23 desktop this gives left 20 and top 7, so the box ends at column 60 and row 16,
  // both exclusive.
  const int left = (desk.b.x - desk.a.x - width) / 2;
  const int top = (desk.b.y - desk.a.y - height) / 2;
  return TRect(left, top, left + width, top + height);
}

void FileManager::showNameAndComment() {
  sendToInfoLine(cmShowFileName, current.name);
  sendToInfoLine(cmShowFileComment, current.comment);
}

void FileManager::removeIndexLine(const std::string& name) {
  if (commentIndex != nullptr && !name.empty()) commentIndex->remove(name.c_str());
}

void FileManager::openCommentIndex() {
  delete commentIndex;
  // An index is opened for one directory, so a change of dataDir needs a new one.
  commentIndex = new CommentIndex(dataDir.c_str());
}

void FileManager::enterDataDirectory() {
  // DOS keeps a current directory for each drive, so changing the directory does not switch the
  // drive and both steps are needed. A failed drive change is reported and the directory is still
  // tried.
  if (dataDir.size() >= 2 && dataDir[1] == ':') {
    const int drive = dos::driveNumber(static_cast<char>(std::toupper(
        static_cast<unsigned char>(dataDir[0]))));
    if (drive == 0 || dos::setCurrentDrive(drive) != 0)
      errorBox("Could not change to the drive shown in %s. Please use 'Options, Location of "
               "Files' before loading files.",
               dataDir.c_str());
  }
  if (dos::changeDirectory(dataDir) != 0)
    errorBox("Could not change directory to %s. Please use 'Options, Location of Files' "
             "before loading files.",
             dataDir.c_str());
}

bool FileManager::chooseFile(const char* title, Choice& choice) {
  const std::string directory = joinPath(dataDir, "");
  auto* dialog = new KFileDialog("*.kvm", directory.c_str(), title, "~N~ame of File");
  const ushort result = TProgram::deskTop->execView(dialog);
  std::string name;
  // The name has to be read before the dialog is destroyed. choice is filled just when the user
  // confirmed, so callers stop at false without using it.
  if (result != cmCancel) name = dialog->getFileName();
  TObject::destroy(dialog);
  if (result == cmCancel) return false;
  choice.name = forceDataFileExtension(name);
  choice.path = joinPath(dataDir, choice.name);
  choice.readOnly = cannotWrite(choice.path);
  return true;
}

int FileManager::writeFile(const std::string& path, std::int16_t list,
                           const char (&comment)[kCommentSize]) {
  std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[kFileBufferSize]);
  if (!buffer) {
    errorBox("Cannot write channel data file %s. \nNot enought memory.", current.name);
    return dos::kErrNotEnoughMemory;
  }

  // Shown, without taking the focus, until the file is written.
  auto* box = new TWindow(centredSaveBoxRect(), "Saving In Progress", wnNoNumber);
  // insert returns at once, unlike execView, so the write runs while the box is on the screen. It
  // therefore has to be destroyed here after success and failure alike.
  box->options &= static_cast<ushort>(~ofSelectable);
  box->flags = 0;
  box->insert(new TStaticText(TRect(2, 2, 38, 3), "Please Wait..."));
  if (TProgram::deskTop != nullptr) TProgram::deskTop->insert(box);

  const int error = ChannelListFile::write(path, list, comment);
  // offerToSave and quit learn from the modified flag whether a save worked, so it must stay set
  // after a failure. A template saved under a new name becomes an ordinary file by losing its
  // mark.
  if (error == 0) {
    clearModified(0);
    current.readOnlyTemplate = 0;
  }

  TObject::destroy(box);
  return error;
}

// --- File menu ------------------------------------------------------------------------------

bool FileManager::offerToSave() {
  // True means that the caller may discard the current list: it had no changes, they were saved,
  // or the user chose No.
  if (!isModified(0)) return true;
  const ushort answer = messageBoxHelp(
      hcDialog, mfConfirmation | mfYesNoCancel,
      "Save your changes? Choose:\n  Yes to save your changes;\n  No to discard your changes;\n"
      "  Cancel to abort this operation.");
  if (answer == cmYes) {
    save();
    // A save that failed or was cancelled keeps the list: nothing is thrown away unsaved.
    return !isModified(0);
  }
  return answer == cmNo;
}

void FileManager::newFile() {
  if (!offerToSave()) return;
  // The list is emptied first, because resetNameAndComment tells the editor to refresh what it
  // shows.
  clearList(0);
  resetNameAndComment();
}

void FileManager::load() {
  std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[kFileBufferSize]);
  if (!buffer) {
    errorBox("Cannot open channel data file %s. \nNot enought memory.", current.name);
    return;
  }
  if (!offerToSave()) return;
  Choice choice;
  if (!chooseFile("Load a Channel Data File", choice)) return;

  dos::File file;
  const int error = file.open(choice.path, dos::OpenMode::Read);
  if (error != 0) {
    errorBox("%s could not be loaded. %s.", choice.path.c_str(), errorText(error).c_str());
    return;
  }
  // Held in a local, like the comment below, until the file is accepted. If the user declines or
  // the read fails, the name, comment and mark in current stay as they were.
  std::uint8_t templateMark = 0;
  if (choice.readOnly) {
    if (!askYes("%s is a 'read-only' template file. You won't be able to overwrite it. Load it "
                "anyway?",
                choice.path.c_str()))
      return;
    templateMark = 1;
  }

  char comment[kCommentSize] = {};
  bool accepted = false;
  // Two results come back: the return value reports a read error, and accepted tells whether the
  // contents are channel data. Both must be good before current is changed.
  const int readError = ChannelListFile::read(file, comment, accepted);
  file.close();
  if (readError != 0) {
    errorBox("%s could not be loaded. %s.", choice.path.c_str(), errorText(readError).c_str());
    return;
  }
  if (!accepted) {
    errorBox("%s is not channel data file and cannot be used.", baseName(choice.name).c_str());
    return;
  }

  // Stored without the extension here, whereas saveAs stores it with one. save forces .kvm onto
  // the name, so both forms lead to the same file.
  setText(current.name, baseName(choice.name));
  std::memcpy(current.comment, comment, kCommentSize);
  current.readOnlyTemplate = templateMark;
  sendToEditor(cmRefreshList);
  sendToInfoLine(cmShowFileComment, current.comment);
  sendToInfoLine(cmShowFileName, current.name);
  // Comes after the refresh, so that the loaded list counts as unchanged whatever the refresh did
  // to the flag.
  clearModified(0);
  // With this mark at 0, Save As starts with an empty comment line instead of the loaded comment.
  current.commentEdited = 0;
}

bool FileManager::editorFieldIsValid() {
  auto* editor = dynamic_cast<ChannelEditor*>(channelEditor);
  // Without a channel editor there is no entry to check, and the answer is true. Otherwise a
  // refused entry stops save, saveAs and changeLists before they do anything.
  return editor == nullptr || editor->validateCurrent();
}

void FileManager::save() {
  if (!editorFieldIsValid()) return;
  // Tested before the modified flag, so a list without a name, or one loaded from a template, goes
  // to Save As even when nothing was changed.
  if (current.name[0] == '\0' || current.readOnlyTemplate != 0) {
    saveAs();
    return;
  }
  if (!isModified(0)) {
    infoBox("You have made no changes, so %s will not be saved.", current.name);
    return;
  }
  const std::string name = forceDataFileExtension(textOf(current.name));
  const int error = writeFile(joinPath(dataDir, name), 0, current.comment);
  if (error == 0) {
    // The file now carries the current comment: its index line is read afresh.
    removeIndexLine(name);
    infoBox("%s saved successfully.", current.name);
  } else {
    errorBox("%s could not be saved. %s.", current.name, errorText(error).c_str());
  }
}

void FileManager::saveAs() {
  if (!editorFieldIsValid()) return;
  auto* d = newFileDialog("Save a Channel Data File");
  // Inserted before the name line, although it stands below it on the screen, to match the field
  // order in SaveAsRecord.
  auto* commentLine = new TInputLine(TRect(20, 7, 63, 8), kCommentChars + 1);
  addLabelled(d, commentLine, TRect(2, 7, 12, 8), "Co~m~ment:");
  addButtons(d, 20);
  d->insert(new TStaticText(TRect(5, 2, 55, 3), "Enter the desired name and comment below:"));
  auto* nameLine = new TInputLine(TRect(20, 5, 32, 6), kNameChars + 1);
  addLabelled(d, nameLine, TRect(2, 5, 17, 6), "~N~ew File Name:");
  d->insert(new TStaticText(
      TRect(5, 15, 70, 18),
      "Enter up to 8 characters as a file name, press the Tab key to move between fields, then "
      "press the Enter key on the OK button to save the file or the Cancel button to quit."));

  SaveAsRecord record{};
  if (current.commentEdited != 0) setText(record.comment, textOf(current.comment));
  if (runDialog(d, commentLine, &record) == cmCancel) return;
  // The dialog fills both fields as raw bytes, so the terminators are set before either field is
  // read as a string.
  record.comment[kCommentSize - 1] = '\0';
  record.name[kNameChars] = '\0';

  const std::string typed = record.name;
  if (!isValidFileName(typed)) {
    errorBox("%s is not a valid filename, so your file has not been saved. (You may enter up to "
             "8 characters as a filename).",
             typed.c_str());
    return;
  }
  const std::string name = forceDataFileExtension(typed);
  const std::string path = joinPath(dataDir, name);
  if (fileExists(path) && !askYes("%s already exists. Do you want to overwrite it?", name.c_str()))
    return;

  // The index line goes whether or not the write succeeds, so the old comment of an overwritten
  // file does not stay listed.
  removeIndexLine(name);
  const int error = writeFile(path, 0, record.comment);
  if (error != 0) {
    errorBox("%s could not be saved. %s.", name.c_str(), errorText(error).c_str());
    return;
  }
  setText(current.name, name);
  std::memcpy(current.comment, record.comment, kCommentSize);
  infoBox("%s saved successfully.", name.c_str());
  showNameAndComment();
}

void FileManager::deleteFile() {
  Choice choice;
  if (!chooseFile("Delete a File", choice)) return;
  const char* path = choice.path.c_str();
  if (choice.readOnly) {
    warningBox("%s cannot be deleted because it is a 'Read-only' template file. Use File "
               "Permissions if required.",
               path);
    return;
  }
  if (!askYes("Are you sure that you want to delete %s?", path)) return;
  const int error = dos::deleteFile(choice.path);
  if (error != 0) {
    errorBox("Could not delete %s from disk. %s.", path, errorText(error).c_str());
    return;
  }
  infoBox("%s successfully deleted.", path);
  // Done after the deletion has succeeded, since a file that is still there keeps its comment.
  removeIndexLine(choice.name);
}

void FileManager::renameFile() {
  Choice choice;
  if (!chooseFile("Rename a File", choice)) return;
  const char* path = choice.path.c_str();
  if (choice.readOnly) {
    infoBox("You cannot rename %s because it is a 'Read-only' template file. Use File "
            "Permissions if required.",
            path);
    return;
  }
  if (!askYes("Are you sure that you want to rename %s?", path)) return;

  auto* d = newFileDialog("Rename a Channel Data File");
  d->insert(new TStaticText(TRect(5, 2, 55, 3), "Enter the new name and comment below:"));
  d->insert(new TStaticText(
      TRect(5, 9, 70, 12),
      "Enter up to 8 characters as a file name, press the Tab key to move between fields, then "
      "press the Enter key on the OK button to rename the file or the Cancel button to quit."));
  addButtons(d, 16);
  auto* nameLine = new TInputLine(TRect(20, 5, 32, 6), kNameChars + 1);
  addLabelled(d, nameLine, TRect(2, 5, 17, 6), "~N~ew File Name:");
  char typedName[kNameChars + 1] = {};
  if (!runOneLineDialog(d, nameLine, typedName)) return;

  const std::string typed = typedName;
  if (!isValidFileName(typed)) {
    errorBox("%s is not a valid filename, so your file has not been renamed. (You may enter up "
             "to 8 characters as a filename).",
             typed.c_str());
    return;
  }
  const std::string name = forceDataFileExtension(typed);
  const std::string target = joinPath(dataDir, name);
  if (fileExists(target) &&
      !askYes("%s already exists. Do you want to overwrite it?", name.c_str()))
    return;
  const int error = dos::renameFile(choice.path, target);
  if (error != 0) {
    errorBox("Could not rename %s on disk. %s.", path, errorText(error).c_str());
    return;
  }
  // The comment moves to the new name's line, under the name as the file dialog lists it; a
  // line the index held for the new name belonged to the file that was there before.
  if (commentIndex != nullptr) {
    // A typed "boat" is "boat.kvm" in the rename on disk and "BOAT.KVM" in the index.
    std::string listed = name;
    for (char& c : listed) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    commentIndex->rename(choice.name.c_str(), listed.c_str());
  }
  infoBox("%s successfully renamed as %s.", path, name.c_str());
}

void FileManager::merge() {
  if (!makeCopyMoveScreen || TProgram::deskTop == nullptr) return;
  TView* screen = makeCopyMoveScreen(TProgram::deskTop->getExtent());
  if (screen == nullptr) return;
  // execView returns when the screen is closed. The screen belongs to this method, which destroys
  // it afterwards.
  TProgram::deskTop->execView(screen);
  TObject::destroy(screen);
}

// The print manager gets the address of the whole record, so the distance between name and comment
// matters to it; the assertion near the top guards that layout.
void FileManager::print() { sendCommand(printManager, cmPrintList, &current); }

void FileManager::printAfterProgramming() {
  sendCommand(printManager, cmPrintAfterProgramming, &current);
}

void FileManager::changePermissions() {
  Choice choice;
  if (!chooseFile("Change File Permissions", choice)) return;
  const char* path = choice.path.c_str();
  // The present state decides the direction, so the one command works as a switch.
  const bool makeWritable = choice.readOnly;
  if (makeWritable) {
    if (!askYes("%s is currently 'read-only'. Do you wish to remove its 'read-only' status?", path))
      return;
  } else if (!askYes("%s is currently 'read-write'. Do you wish to make it a 'read-only' template "
                     "file?",
                     path)) {
    return;
  }
  std::uint8_t attr = 0;
  int error = dos::getFileAttributes(choice.path, attr);
  if (error == 0) {
    // One bit changes and the others are kept, which is why the attributes are read first: a
    // read-only file with the archive bit goes from 0x21 to 0x20.
    attr = makeWritable ? static_cast<std::uint8_t>(attr & ~dos::faReadOnly)
                        : static_cast<std::uint8_t>(attr | dos::faReadOnly);
    error = dos::setFileAttributes(choice.path, attr);
  }
  if (error != 0) {
    errorBox("Could not change the permissions of %s. %s.", path, errorText(error).c_str());
    return;
  }
  messageBox("File permissions successfully changed.", mfInformation | mfOKButton);
}

void FileManager::changeLists() {
  if (!editorFieldIsValid()) return;
  // The channels and their name and comment have to change places together, or a later save would
  // write one list under the other's name. The editor and the information line are told last, when
  // the new contents are in place.
  swapLists();
  std::swap(current.name, alternate.name);
  std::swap(current.comment, alternate.comment);
  std::swap(current.commentEdited, alternate.commentEdited);
  sendToEditor(cmRefreshList);
  sendToInfoLine(cmShowFileName, current.name);
  sendToInfoLine(cmShowFileComment, current.comment);
}

void FileManager::editComment() {
  auto* d = newFileDialog("Change File Comment");
  d->insert(new TStaticText(TRect(5, 2, 75, 3), "Current comment is shown below:"));
  d->insert(new TStaticText(
      TRect(5, 9, 70, 12),
      "Enter up to 40 characters as a file comment, press the Tab key to move between fields, "
      "then press the Enter key on the OK button to change the comment or the Cancel button to "
      "leave it unchanged."));
  addButtons(d, 16);
  auto* line = new TInputLine(TRect(5, 5, 48, 6), kCommentChars + 1);
  d->insert(line);
  char comment[kCommentSize] = {};
  std::memcpy(comment, current.comment, kCommentSize);
  if (!runOneLineDialog(d, line, comment)) return;

  std::memcpy(current.comment, comment, kCommentSize);
  current.commentEdited = 1;
  // Without this, save would answer that there are no changes and the new comment would not reach
  // the file. commentEdited makes Save As start with this comment.
  setModified(0);
  if (current.name[0] != '\0') removeIndexLine(forceDataFileExtension(textOf(current.name)));
  sendToInfoLine(cmShowFileComment, current.comment);
}

void FileManager::quit() {
  if (!askYes("Are you sure you want to leave KV?")) return;
  if (isModified(0) && askYes("Do you want to save the changes you made?")) {
    save();
    // The changes could not be saved: the operator stays, to save them elsewhere or to leave
    // without them.
    if (isModified(0)) return;
  }
  TEvent event;
  // The quit command goes into the event queue, so this method returns normally and the
  // application ends when it takes the command from there.
  event.what = evCommand;
  event.message = MessageEvent{cmQuit, nullptr};
  if (TProgram::application != nullptr) TProgram::application->putEvent(event);
}

void FileManager::locationDialog() {
  auto* d = newFileDialog("Location of Channel Data Files");
  d->insert(
      new TStaticText(TRect(5, 2, 55, 3), "Enter the top level directory for your files:"));
  d->insert(new TStaticText(
      TRect(5, 6, 70, 10),
      "Enter the drive and directory name where you want to store your channel data files. "
      "Press the Tab key to move between fields, then press the Enter key on the OK button to "
      "record the change or the Cancel button to quit."));
  addButtons(d, 16);
  auto* line = new TInputLine(TRect(20, 4, 63, 5), kDirectoryChars + 1);
  addLabelled(d, line, TRect(2, 4, 15, 5), "~D~irectory:");
  char typed[kDirectoryChars + 1] = {};
  setText(typed, dataDir);
  if (!runOneLineDialog(d, line, typed)) return;

  const std::string directory = typed;
  if (!canList(directory)) {
    if (!askYes("Directory %s does not exist. Do you want to create it?", directory.c_str()))
      return;
    int error = 0;
    if (!createDirectoryPath(directory, error)) {
      infoBox("Directory %s could not be created. %s.", directory.c_str(),
              errorText(error == 0 ? dos::kErrPathNotFound : error).c_str());
      return;
    }
    messageBox("Directory created successfully.", mfInformation | mfOKButton);
  }

  // Kept in full, so that the names joined to it do not depend on the current directory.
  dataDir = fullDirectory(directory);
  // This step and openCommentIndex both read dataDir, so it has to be set before them.
  enterDataDirectory();
  // The comments shown for the new directory come from its own index.
  openCommentIndex();
  char item[kConfigTextSize] = {};
  // The item has a fixed 80 bytes: a longer path is cut to 79 characters, and a shorter one is
  // filled up with NULs. Without a configuration file the new directory lasts for this run.
  setText(item, dataDir);
  if (configFile != nullptr) configFile->set(kDataDirectoryItem, item);
}

void FileManager::dosShell() {
  sendCommand(TProgram::application, cmRunShell);
  // Commands typed in the shell can change the drive or directory, so the data directory is
  // entered again afterwards.
  enterDataDirectory();
}

void FileManager::resetNameAndComment() {
  sendToEditor(cmRefreshList);
  std::memset(current.name, 0, kNameSize);
  std::memset(current.comment, 0, kCommentSize);
  showNameAndComment();
}

void FileManager::startUp() {
  // The data directory in full (a default beside a program at a long path is longer than the
  // configuration's field).
  dataDir = fullDirectory(configFile != nullptr ? configFile->itemText(kDataDirectoryItem) : std::string());
  // The starting place has to be recorded before enterDataDirectory leaves it. Drive 0 means the
  // current drive in DOS, and a failed query leaves startDir empty.
  if (dos::getCurrentDirectory(0, startDir) != 0) startDir.clear();
  if (startDir.size() > kDirectorySize) startDir.resize(kDirectorySize);
  startDrive = dos::currentDrive();
  // From here on the destructor goes back to the recorded place and releases the index.
  started = true;
  openCommentIndex();
  enterDataDirectory();
}

// --- serial numbers -------------------------------------------------------------------------

namespace {

// The decimal number at the start of a line (leading blanks and a sign allowed, anything after
// the digits ignored); false when it is not a 32-bit number.
bool parseSerial(const std::string& line, std::int64_t& value) {
  // A blank line counts as the number 0, which readSerialFile then rejects.
  std::size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos) {
    value = 0;
    return true;
  }
  bool negative = false;
  if (line[i] == '+' || line[i] == '-') negative = line[i++] == '-';
  std::int64_t v = 0;
  for (; i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])); ++i) {
    v = v * 10 + (line[i] - '0');
    // Checked after each digit, so a long number cannot overflow v. The value 2147483648 has to
    // pass here because it is valid behind a minus sign; without one it is refused below.
    if (v > 2147483648LL) return false;
  }
  v = negative ? -v : v;
  if (v > 2147483647LL || v < -2147483648LL) return false;
  value = v;
  return true;
}

}  // namespace

bool FileManager::readSerialFile(std::int64_t& maximum, std::int64_t& next) {
  std::vector<std::uint8_t> bytes;
  if (dos::readWholeFile(kSerialFile, bytes, 64 * 1024) != 0) return false;
  std::vector<std::string> lines;
  std::size_t start = 0;
  // From "500\r\n499\r\n" the lines are "500", the maximum, and "499", the value for next. Reading
  // stops after two lines, so text behind them is ignored, and 0x1A, the DOS end-of-file
  // character, ends the contents early.
  while (lines.size() < 2 && start < bytes.size()) {
    std::size_t end = start;
    while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != 0x1A) ++end;
    std::string line(bytes.begin() + std::ptrdiff_t(start), bytes.begin() + std::ptrdiff_t(end));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 39) line.resize(39);
    lines.push_back(line);
    if (end < bytes.size() && bytes[end] == 0x1A) break;
    start = end + 1;
  }
  if (lines.size() < 2) return false;
  if (!parseSerial(lines[0], maximum) || !parseSerial(lines[1], next)) return false;
  // Zero is also what a blank line or one without a leading number parses to, so a zero in either
  // place marks the file as unusable.
  return maximum != 0 && next != 0;
}

void FileManager::allocateSerialNumber() {
  std::int64_t maximum = 0, next = 0;
  if (!readSerialFile(maximum, next)) {
    errorBox("%s is corrupted and cannot be used.", kSerialFile);
    return;
  }
  // With a maximum of 500, a stored 499 becomes 500 and is written back. The call after that
  // reaches 501 and is refused, with the file left unchanged.
  ++next;
  if (next > maximum) {
    messageBox("You have reached the maximum serial number allocated to this PC. Please contact "
               "Production Engineering.",
               mfError | mfOKButton);
    return;
  }
  // Rewritten through a temporary file, so that a failure leaves the old numbers in place.
  dos::AtomicFile file;
  if (file.open(kSerialFile) != 0) {
    errorBox("Could not open %s for update - serial numbers will be incorrect.", kSerialFile);
    return;
  }
  // The numbers must stay on the first two lines, where readSerialFile looks for them; the
  // explanation behind them is for people who open the file.
  const std::string text = std::to_string(maximum) + "\r\n" + std::to_string(next) + "\r\n" +
                           "Line 1= Maximum allocatable S/N;\r\nLine 2 = Next S/N to allocate\r\n";
  // The || stops at the first failure, so commit runs just when the write succeeded. In either
  // failure abandon gives up the temporary file.
  if (file.write(text.data(), text.size()) != 0 || file.commit() != 0) {
    file.abandon();
    errorBox("Could not write to %s - serial numbers will be incorrect.", kSerialFile);
  }
}

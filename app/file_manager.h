// FileManager: the File menu and Options, Location of Files.
//
// New, Load, Save, Save As, Delete, Rename, Merge, Print, Permissions, Change Lists, Comment,
// Quit and the DOS shell, on the channel data files (*.kvm) of the data directory. It keeps the
// name and comment of the file each of the two lists came from, the data directory (which is
// the program's current directory from start-up on) and the program's comment index, and
// takes the process back to its start-up directory and drive when it is destroyed.
//
// It is not a view: main creates it and hands it cmStartUp, the menu bar routes the menu
// commands to it, and the transceiver link hands it cmSaveFile, cmProgrammed and
// cmClearFileName. Every operation runs to its end inside handleEvent; the operator sees modal
// dialogs and message boxes. It answers by handing command events straight to their targets:
// cmRefreshList to the channel editor, cmShowFileName / cmShowFileComment to the file
// information line, cmPrintList / cmPrintAfterProgramming to the print manager, cmRunShell to
// the application, and cmQuit into the event queue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "app/handlers.h"
#include "chanstore/channelstore.h"
#include "platform/tv/geometry.h"

class TView;

class FileManager : public CommandHandler, public ChannelStore {
 public:
  static constexpr std::size_t kNameSize = 127;
  static constexpr std::size_t kCommentSize = 40;
  static constexpr std::size_t kDirectorySize = 127;
  // What the dialogs take: a comment of 39 characters, a name of 8, a directory as long as
  // the configuration keeps it (79; the line scrolls), so that it is never shown cut short.
  static constexpr int kCommentChars = 39;
  static constexpr int kNameChars = 8;
  static constexpr int kDirectoryChars = 79;
  // The serial-number file in the current directory.
  static constexpr const char* kSerialFile = "SERIAL.K-m";

  // The file one list came from. The name is the base name after Load ("BOAT"), the name with
  // ".kvm" after Save As, empty for an unnamed list. The info pointer of cmPrintList and
  // cmPrintAfterProgramming points to the main list's record: the name first, the comment
  // 128 bytes behind it.
  struct ListFile {
    char name[kNameSize] = {};
    // Main list: it was loaded from a read-only template, so Save behaves as Save As.
    // Alternate list: spare.
    std::uint8_t readOnlyTemplate = 0;
    char comment[kCommentSize] = {};
    // The comment was changed with File, Comment since the last load.
    std::uint8_t commentEdited = 0;
  };

  // A file the operator chose in the file dialog.
  struct Choice {
    std::string name;  // NAME.kvm
    std::string path;  // the data directory, a backslash and the name
    // The file exists and cannot be opened for writing (a read-only template).
    bool readOnly = false;
  };

  // Runs the channel store's constructor (which clears both lists); empty names and comments.
  FileManager();
  // Back to the start-up directory, then the start-up drive (after cmStartUp).
  ~FileManager() override;
  FileManager(const FileManager&) = delete;
  FileManager& operator=(const FileManager&) = delete;

  // Carries out the file manager's commands (140 to 152, 154 to 158) and clears the event;
  // cmTestFrequencies and every other event pass untouched.
  void handleEvent(TEvent& event) override;

  void newFile();
  void load();
  void save();
  void saveAs();
  void deleteFile();
  void renameFile();
  void merge();
  void print();
  void printAfterProgramming();
  void changePermissions();
  void changeLists();
  void editComment();
  void quit();
  void locationDialog();
  void dosShell();
  void resetNameAndComment();
  void startUp();
  void allocateSerialNumber();

  const char* mainFileName() const { return current.name; }
  const char* alternateFileName() const { return alternate.name; }
  const ListFile& mainFile() const { return current; }
  const ListFile& alternateFile() const { return alternate; }
  const std::string& dataDirectory() const { return dataDir; }
  const std::string& startUpDirectory() const { return startDir; }
  int startUpDrive() const { return startDrive; }

  // The file dialog on the data directory: false when the operator cancels.
  bool chooseFile(const char* title, Choice& choice);
  // Writes a list with a comment into a channel data file, showing "Saving In Progress"
  // meanwhile. On success the main list's modified flag and the read-only-template mark are
  // cleared. Returns 0 or the DOS error number; the old file is left as it was on failure.
  int writeFile(const std::string& path, std::int16_t list, const char (&comment)[kCommentSize]);

  // The name cut at its last dot, then ".kvm".
  static std::string forceDataFileExtension(const std::string& name);
  // A name the operator may give a channel data file: no drive, no wildcard, a name part that
  // is not blank, and with ".kvm" a DOS 8.3 name.
  static bool isValidFileName(const std::string& text);
  // True when the file can be opened for reading.
  static bool fileExists(const std::string& path);
  // Creates every missing directory of a path from the left; false (with the DOS error) at the
  // first that cannot be created, and before any is made when one of them would get a name
  // with a character DOS refuses (error 3).
  static bool createDirectoryPath(const std::string& path, int& error);
  // The "Saving In Progress" window: 40 by 9, centred on the desktop.
  static TRect centredSaveBoxRect();
  // A directory and a name joined by one backslash.
  static std::string joinPath(const std::string& directory, const std::string& name);

  // Builds the copy and move screen over the given bounds (Merge); empty: Merge does nothing.
  static std::function<TView*(const TRect&)> makeCopyMoveScreen;

 private:
  // Offers to save a modified main list first (New, Load). False when the operation is to
  // stop: Cancel, or a save that left the changes unsaved.
  bool offerToSave();
  // Asks the channel editor's focused field to check its value (Save, Save As, Change Lists):
  // false when it refused it, after its own message.
  bool editorFieldIsValid();
  // Selects the data directory's drive and changes into it, with the two error boxes.
  void enterDataDirectory();
  // The comment index for the data directory (replacing the one there was).
  void openCommentIndex();
  void removeIndexLine(const std::string& name);
  void showNameAndComment();
  // Reads the two numbers of the serial-number file; false when it is unusable.
  bool readSerialFile(std::int64_t& maximum, std::int64_t& next);

  ListFile current;
  ListFile alternate;
  std::string dataDir;
  std::string startDir;
  int startDrive = 0;
  bool started = false;
};

// The program's file manager (the object behind the fileManager pointer), or null.
FileManager* theFileManager();

// The file-comment index: COMMENTS.KV in the channel data directory.
//
// The file dialog shows each channel data file with its file comment. Opening every file for
// its header at each listing would be slow on floppies, so the comments are kept in a text
// file, one line per channel data file:
//
//     BOAT.KVM,Survey vessel, main set
//
// the name as the dialog lists it, one comma, then the comment (everything behind that comma,
// commas included; "-" for a file whose comment field holds only spaces). Lines end in CR LF;
// new entries are appended with the line end in front of them, so a new index begins with an
// empty line. Names are compared regardless of letter case; an entry is a line that begins
// with the name immediately followed by the comma.
//
// Removing a line rewrites the index through COMMENTS.TMP in the same directory, which
// replaces COMMENTS.KV only when it was written completely: a failure leaves the old index.
//
// The index is kept open between operations; every operation seeks first. When it can be
// neither opened nor created, the object works without one: lookups fail, additions are
// dropped and removals do nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/dos/files.h"

class CommentIndex {
 public:
  // Index lines are read in pieces of at most this many characters.
  static constexpr std::size_t kLineLength = 132;
  // The comment field of a channel data file's header: bytes 2..41 of the file.
  static constexpr std::size_t kHeaderSize = 42;
  static constexpr std::size_t kCommentOffset = 2;
  static constexpr std::size_t kCommentField = 40;
  // The longest comment taken from a header (the field's last byte counts as a terminator).
  static constexpr std::size_t kMaxComment = 39;

  // dataDirectory: the channel data directory, without a trailing backslash ("C:\TOOLS\KM").
  explicit CommentIndex(const char* dataDirectory);
  ~CommentIndex();
  CommentIndex(const CommentIndex&) = delete;
  CommentIndex& operator=(const CommentIndex&) = delete;

  // The comment of a file by its name (BOAT.KVM). True with the comment when the index has a
  // line for the name; false otherwise, the comment then untouched, or, without an index,
  // "(No file comment - no index file)".
  bool lookup(const char* name, std::string& comment);

  // The next piece of the index from where the last read stopped: the characters up to a line
  // end (consumed, not stored), the end of the file, or kLineLength characters, whichever
  // comes first. `complete` tells whether the piece ends its line. False at the end of the
  // index (or without one) when nothing was read.
  bool readLine(std::string& line, bool& complete);

  // Reads the comment from the header of the file of that name in the data directory and,
  // when the header could be read, appends a line for it. A file that cannot be read or is
  // shorter than its header gives "-" and no line.
  void addFromFile(const char* name, std::string& comment);

  // Appends a line for the name and comment at the end of the index and writes it out at
  // once. Nothing without an index.
  void append(const char* name, const char* comment);

  // Rewrites the index without the lines of that name (and without empty lines). When
  // COMMENTS.TMP cannot be written, an error box says so and the index stays as it was.
  void remove(const char* name);

  // A file was renamed: the lines of both names go (a line of the new name belonged to a
  // file the renamed one replaced), and the old name's comment comes back under the new name.
  // When the old name had no line, the new one gets none either (the file dialog reads the
  // header at its next listing). A failed rewrite shows remove's box and changes nothing.
  void rename(const char* oldName, const char* newName);

  bool hasIndex() const { return file_.isOpen(); }
  // The data directory followed by a backslash (a root directory keeps its own).
  const std::string& directory() const { return directory_; }
  const std::string& indexPath() const { return indexPath_; }
  const std::string& tempPath() const { return tempPath_; }

  // The comment in the header of a channel data file (a DOS path), by the rule of
  // addFromFile. True when the 42 header bytes were read.
  static bool readHeaderComment(const std::string& dosPath, std::string& comment);

 private:
  void openIndex();
  void rewind();
  // The next byte of the index, or -1 at its end.
  int nextByte();
  // Rewrites the index without the lines of any of the names and without empty lines;
  // false, after the error box, when the rewrite failed.
  bool rewriteWithout(std::initializer_list<const char*> names);
  // True when a piece that starts a line is an entry of the name.
  static bool isEntryOf(const std::string& line, const char* name);

  std::string directory_;
  std::string indexPath_;
  std::string tempPath_;
  dos::File file_;
  std::vector<char> buf_;
  std::size_t bufPos_ = 0;
  std::size_t bufLen_ = 0;
  bool atEnd_ = false;
};

// The program's one index, for the data directory of the file manager's start-up (null until
// then).
extern CommentIndex* commentIndex;

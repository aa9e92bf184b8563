#include "chanstore/comment_index.h"

#include <cctype>
#include <cstring>

#include "platform/tv/msgbox.h"

CommentIndex* commentIndex = nullptr;

namespace {

constexpr const char* kIndexName = "COMMENTS.KV";
constexpr const char* kTempName = "COMMENTS.TMP";
constexpr const char* kLineEnd = "\r\n";
constexpr std::size_t kReadChunk = 512;

// A text written into an index line: a line end inside it would start a line of its own (and
// could pose as the entry of another file), so CR and LF become blanks.
std::string lineSafe(const char* text) {
  std::string s = text != nullptr ? text : "";
  for (char& c : s) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return s;
}

bool writeAll(dos::File& f, const std::string& s) {
  std::size_t written = 0;
  return f.write(s.data(), s.size(), written) == 0 && written == s.size();
}

}  // namespace

CommentIndex::CommentIndex(const char* dataDirectory) : buf_(kReadChunk) {
  directory_ = dataDirectory != nullptr ? dataDirectory : "";
  // A root directory ("C:\\") already ends in its separator.
  if (directory_.empty() || (directory_.back() != '\\' && directory_.back() != '/')) directory_ += '\\';
  indexPath_ = directory_ + kIndexName;
  tempPath_ = directory_ + kTempName;
  openIndex();
}

CommentIndex::~CommentIndex() {
  if (commentIndex == this) commentIndex = nullptr;
}

void CommentIndex::openIndex() {
  if (file_.open(indexPath_, dos::OpenMode::ReadWrite) == 0) return;
  // Only a missing index is created: an existing one that cannot be opened is never
  // truncated.
  if (!dos::fileExists(indexPath_)) file_.create(indexPath_);
}

void CommentIndex::rewind() {
  bufPos_ = bufLen_ = 0;
  atEnd_ = !file_.isOpen() || file_.seek(0) != 0;
}

int CommentIndex::nextByte() {
  if (bufPos_ == bufLen_) {
    if (atEnd_) return -1;
    std::size_t got = 0;
    if (file_.read(buf_.data(), buf_.size(), got) != 0 || got == 0) {
      atEnd_ = true;
      return -1;
    }
    bufPos_ = 0;
    bufLen_ = got;
  }
  return static_cast<unsigned char>(buf_[bufPos_++]);
}

bool CommentIndex::readLine(std::string& line, bool& complete) {
  line.clear();
  complete = false;
  bool any = false;
  while (line.size() < kLineLength) {
    const int c = nextByte();
    if (c < 0) {
      complete = true;
      return any;
    }
    any = true;
    if (c == '\n') {
      // Text mode: CR LF is one line end.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      complete = true;
      return true;
    }
    line += static_cast<char>(c);
  }
  return true;
}

bool CommentIndex::isEntryOf(const std::string& line, const char* name) {
  const std::size_t n = std::strlen(name);
  if (n == 0 || line.size() <= n || line[n] != ',') return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (std::toupper(static_cast<unsigned char>(line[i])) !=
        std::toupper(static_cast<unsigned char>(name[i]))) {
      return false;
    }
  }
  return true;
}

bool CommentIndex::lookup(const char* name, std::string& comment) {
  if (!hasIndex()) {
    comment = "(No file comment - no index file)";
    return false;
  }
  if (name == nullptr) return false;
  rewind();
  std::string piece;
  bool complete = false;
  bool lineStart = true;
  while (readLine(piece, complete)) {
    // Only the first piece of a long line can be an entry.
    if (lineStart && isEntryOf(piece, name)) {
      comment = piece.substr(std::strlen(name) + 1);
      return true;
    }
    lineStart = complete;
  }
  return false;
}

bool CommentIndex::readHeaderComment(const std::string& dosPath, std::string& comment) {
  comment = "-";
  dos::File f;
  if (f.open(dosPath, dos::OpenMode::Read) != 0) return false;
  std::uint8_t header[kHeaderSize];
  std::size_t got = 0;
  std::size_t total = 0;
  // A read may deliver less than asked; keep reading up to the header's end.
  while (total < kHeaderSize && f.read(header + total, kHeaderSize - total, got) == 0 && got > 0) {
    total += got;
  }
  f.close();
  if (total != kHeaderSize) return false;
  const std::uint8_t* field = header + kCommentOffset;
  bool allSpaces = true;
  for (std::size_t i = 0; i < kCommentField; ++i) {
    if (field[i] != ' ') allSpaces = false;
  }
  if (allSpaces) return true;  // "-"
  std::size_t len = 0;
  while (len < kMaxComment && field[len] != 0) ++len;
  comment.assign(reinterpret_cast<const char*>(field), len);
  return true;
}

void CommentIndex::addFromFile(const char* name, std::string& comment) {
  if (name == nullptr) {
    comment = "-";
    return;
  }
  if (readHeaderComment(directory_ + name, comment)) append(name, comment.c_str());
}

void CommentIndex::append(const char* name, const char* comment) {
  if (!hasIndex() || name == nullptr) return;
  std::uint64_t end = 0;
  if (file_.size(end) != 0 || file_.seek(end) != 0) return;
  writeAll(file_, kLineEnd + lineSafe(name) + "," + lineSafe(comment));
  // The read position is no longer known.
  bufPos_ = bufLen_ = 0;
}

void CommentIndex::remove(const char* name) {
  if (!hasIndex() || name == nullptr) return;
  rewriteWithout({name});
}

void CommentIndex::rename(const char* oldName, const char* newName) {
  if (!hasIndex() || oldName == nullptr || newName == nullptr) return;
  std::string comment;
  const bool listed = lookup(oldName, comment);
  // A failed rewrite keeps the old lines (the box has said so); the comment is not doubled.
  if (!rewriteWithout({oldName, newName})) return;
  if (listed) append(newName, comment.c_str());
}

bool CommentIndex::rewriteWithout(std::initializer_list<const char*> names) {
  auto isEntryOfAny = [&names](const std::string& piece) {
    for (const char* name : names) {
      if (isEntryOf(piece, name)) return true;
    }
    return false;
  };
  auto failed = [this] {
    messageBox(mfError | mfOKButton,
               "The file comments file '%s' could not be created. The file comment will "
               "display incorrectly.",
               kTempName);
  };
  // Marked while it exists: a signal that ends the program removes it.
  dos::TemporaryFileMark tempMark;
  dos::File temp;
  if (temp.createTemporary(tempPath_, tempMark) != 0) {
    failed();
    return false;
  }
  // Copy the kept lines whole (a long line comes in pieces), each with a line end.
  rewind();
  bool ok = true;
  std::string piece;
  std::string line;
  bool complete = false;
  bool keep = true;
  bool lineStart = true;
  while (ok && readLine(piece, complete)) {
    if (lineStart) {
      keep = !isEntryOfAny(piece);
      line.clear();
    }
    line += piece;
    if (complete) {
      if (keep && !line.empty()) ok = writeAll(temp, line + kLineEnd);
      line.clear();
    }
    lineStart = complete;
  }
  if (ok && !line.empty() && keep) ok = writeAll(temp, line + kLineEnd);
  if (temp.close() != 0) ok = false;
  if (!ok) {
    dos::deleteFile(tempPath_);
    failed();
    return false;
  }
  // The finished copy replaces the index; until the rename the old index is whole.
  file_.close();
  const bool replaced = dos::renameFile(tempPath_, indexPath_) == 0;
  if (!replaced) {
    dos::deleteFile(tempPath_);
    failed();
  }
  bufPos_ = bufLen_ = 0;
  // When the index cannot be opened again, the object works without one from now on.
  file_.open(indexPath_, dos::OpenMode::ReadWrite);
  return replaced;
}

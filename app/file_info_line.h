// The file information line: one line below the channel editor with the name and comment of
// the main list's file, a spare field and the clock.
//
// It is a window that never takes the focus and cannot be moved, sized, closed or zoomed. The
// file manager hands it cmShowFileName and cmShowFileComment with the texts, the application's
// idle step hands it cmClockTick on every pass; each area is drawn again only when its text
// changed.
#pragma once

#include <cstddef>

#include "platform/tv/stattext.h"
#include "platform/tv/window.h"

class FileInfoLine : public TWindow {
 public:
  // Where the line lies in the desktop, and its areas (columns, right edge exclusive).
  static constexpr int kDeskTopLine = 14;
  static constexpr int kNameFrom = 0, kCommentFrom = 18, kSpareFrom = 59, kClockFrom = 64,
                       kLineEnd = 80;
  // Longest texts the areas take: a longer name or comment is ignored.
  static constexpr std::size_t kNameChars = 12, kCommentChars = 40, kSpareChars = 4,
                               kClockChars = 16;

  FileInfoLine();
  // Clears the program's pointer to the line when it points here.
  ~FileInfoLine() override;

  // cmShowFileName, cmShowFileComment, cmShowInfoField (info pointer: the text) and
  // cmClockTick are carried out and cleared; every other event passes.
  void handleEvent(TEvent& event) override;

  void showFileName(const char* name);
  void showFileComment(const char* comment);
  void showInfoField(const char* text);
  void updateClock();

  // The texts shown now (without the fixed "File:" and the line in front of the comment).
  const char* shownName() const { return name_; }
  const char* shownComment() const { return comment_; }
  const char* shownSpare() const { return spare_; }
  const char* shownClock() const { return clock_; }

  // The first 16 characters of the date and time text, as "Wed Jun 30 21:49".
  static void formatClock(char (&text)[kClockChars + 1]);

 private:
  // Replaces an area's static text by one showing text.
  void replaceArea(TStaticText*& area, int from, int to, const char* text);

  TStaticText* nameArea_ = nullptr;
  TStaticText* commentArea_ = nullptr;
  TStaticText* spareArea_ = nullptr;
  TStaticText* clockArea_ = nullptr;
  char name_[kNameChars + 1] = {};
  char comment_[kCommentChars + 1] = {};
  char spare_[kSpareChars + 1] = {};
  char clock_[kClockChars + 1] = {};
};

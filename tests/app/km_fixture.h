// Common set-up of KM's tests: a headless screen with a scripted input, a virtual clock, a
// scratch directory mapped as drive C: that holds the program file "C:\KM", and recording
// stand-ins for the objects that the menu bar and the idle work hand commands to.
#pragma once

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/commands.h"
#include "app/handlers.h"
#include "app/kmmain.h"
#include "platform/dos/clock.h"
#include "platform/dos/drives.h"
#include "platform/screen/headless.h"
#include "platform/screen/screen.h"
#include "platform/tv/tv.h"
#include "tests/support/headless_fixture.h"

namespace kmtest {

inline int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
  ::chmod(path, 0755);
  return ::remove(path);
}

// What reached the stand-ins, one "target:command" entry per command (the idle ticks are
// counted apart).
struct Log {
  std::vector<std::string> entries;
  std::vector<std::string> all;  // every command, the idle ticks included
  int spoolTicks = 0;
  int clockTicks = 0;
  void add(const std::string& target, ushort command) {
    entries.push_back(target + ":" + std::to_string(command));
  }
};

// A handler object that records its commands and clears them; onCommand runs afterwards.
class RecordingHandler : public CommandHandler {
 public:
  RecordingHandler(std::string name, Log* log) : name_(std::move(name)), log_(log) {}
  void handleEvent(TEvent& event) override {
    if (event.what != evCommand) return;
    const ushort command = event.message.command;
    log_->all.push_back(name_ + ":" + std::to_string(command));
    if (command == cmSpoolTick)
      ++log_->spoolTicks;
    else
      log_->add(name_, command);
    event.what = evNothing;
    if (onCommand) onCommand(command);
  }
  std::function<void(ushort)> onCommand;

 private:
  std::string name_;
  Log* log_;
};

// A view that records KM's commands reaching it (as the channel editor or the information
// line would receive them) and clears them.
class RecordingView : public TView {
 public:
  RecordingView(const TRect& r, std::string name, Log* log, ushort context, bool selectable)
      : TView(r), name_(std::move(name)), log_(log) {
    helpCtx = context;
    if (selectable) options |= ofSelectable;
  }
  void handleEvent(TEvent& event) override {
    TView::handleEvent(event);
    // The framework's own commands (cmQuit, ...) are not KM's and go on.
    if (event.what != evCommand || event.message.command < 100) return;
    log_->all.push_back(name_ + ":" + std::to_string(event.message.command));
    if (event.message.command == cmClockTick)
      ++log_->clockTicks;
    else
      log_->add(name_, event.message.command);
    clearEvent(event);
  }

 private:
  std::string name_;
  Log* log_;
};

class KmTest : public ::testing::Test {
 protected:
  KmTest() {
    hb = testsupport::installHeadlessScreen(2000);
    hb->setExhaustedHandler([this] {
      std::string all;
      for (auto& e : log.entries) all += e + " ";
      throw std::runtime_error("input script exhausted; seen: " + all);
    });
    scr::screen().clear();
    TProgram::idleWaitMs = 10;  // on the virtual clock
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd) != nullptr) oldCwd_ = cwd;
    char tmpl[] = "/tmp/kmtest.XXXXXX";
    if (::mkdtemp(tmpl) != nullptr) dir = tmpl;
    dos::mapDrive('C', dir);
    dos::setCurrentDrive(3);
  }
  ~KmTest() override {
    testsupport::resetFrameworkSettings();
    if (!oldCwd_.empty() && ::chdir(oldCwd_.c_str()) != 0) ADD_FAILURE() << "cannot go back";
    dos::resetDrivesFromEnvironment();
    if (!dir.empty()) ::nftw(dir.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
  }

  // Stand-ins for every object main builds, recording into log. The file manager ends the
  // program on cmQuitProgram the way the real one does after its questions.
  KmParts recordingParts(bool editorFocused = true) {
    KmParts parts;
    parts.makeFileInfoLine = [this] {
      return new RecordingView(TRect(0, 14, 80, 15), "info", &log, hcNoContext, false);
    };
    parts.makeChannelEditor = [this, editorFocused] {
      return new RecordingView(TRect(0, 0, 80, 14), "editor", &log, hcTxField, editorFocused);
    };
    parts.makeFileManager = [this] {
      auto* h = new RecordingHandler("file", &log);
      h->onCommand = [](ushort command) {
        if (command == cmQuitProgram) testsupport::postCommand(cmQuit);
      };
      return h;
    };
    parts.makePrintManager = [this] { return new RecordingHandler("print", &log); };
    parts.makeTransceiverLink = [this] { return new RecordingHandler("link", &log); };
    parts.freeHeap = [] { return std::uint64_t{1} << 30; };
    parts.overlay = [this](const std::string& path, const std::vector<std::string>& args) {
      overlayPath = path;
      overlayArgs = args;
      ++overlays;
      return 2;
    };
    return parts;
  }

  int runKm(const KmParts& parts) {
    std::string self = programPath;
    char* argv[] = {self.data(), nullptr};
    return kmMain(1, argv, parts);
  }

  // Puts a command event into the event queue, as a menu item or a key would.
  static void post(ushort command) { testsupport::postCommand(command); }

  scr::HeadlessBackend* hb = nullptr;
  dos::ScopedVirtualClock clock_;
  std::string dir;
  std::string programPath = "C:\\KM";
  Log log;
  std::string overlayPath;
  std::vector<std::string> overlayArgs;
  int overlays = 0;

 private:
  std::string oldCwd_;
};

}  // namespace kmtest

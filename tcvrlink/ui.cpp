#include "tcvrlink/ui.h"

#include <cstdarg>
#include <cstdio>

#include "platform/screen/screen.h"
#include "platform/tv/msgbox.h"
#include "platform/tv/program.h"

namespace tcvrlink {
namespace {

class ProgramUi final : public LinkUi {
 public:
  ushort message(const std::string& text, ushort options, ushort helpCtx) override {
    return messageBox(text.c_str(), options, helpCtx);
  }

  bool takeKey(ushort& key) override {
    scr::InputEvent in;
    // Mouse movements and clicks in between are of no interest to a running operation.
    while (scr::backend().poll(in, 0)) {
      if (in.kind == scr::InputEvent::Kind::Key) {
        key = in.key;
        return true;
      }
    }
    return false;
  }

  bool keyWaiting() override {
    ushort key = 0;
    if (!takeKey(key)) return false;
    // Hand the key back to the program's event queue so that it is read after the wait.
    if (TProgram::application != nullptr) {
      TEvent event;
      event.what = evKeyDown;
      event.keyDown = KeyDownEvent{key, scr::backend().shiftState()};
      TProgram::application->putEvent(event);
    }
    return true;
  }

  int keyDescriptor() override { return scr::backend().inputDescriptor(); }
};

ProgramUi programUi;
LinkUi* current = nullptr;

}  // namespace

LinkUi& ui() { return current != nullptr ? *current : programUi; }

void setUi(LinkUi* replacement) { current = replacement; }

std::string format(const char* fmt, ...) {
  char text[maxMessageBoxText + 1];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  return text;
}

}  // namespace tcvrlink

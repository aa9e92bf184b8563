// A small full-screen program for the terminal tests: draws code page 437 glyphs in colours,
// then lists every key word and mouse event it receives. Alt-F10 ends it normally, Alt-F9
// with run-time error 101, Alt-F8 runs a shell command with the terminal handed over, Alt-F7
// makes the next of three changes of one thing alone (the cursor's place, the colours of the
// "R" of READY, the "E" after it) and then waits a moment, without drawing the screen again.
#include <cstdio>
#include <deque>
#include <string>

#include "platform/dos/clock.h"
#include "platform/dos/fatal.h"
#include "platform/dos/program.h"
#include "platform/screen/keys.h"
#include "platform/screen/screen.h"
#include "platform/screen/terminal.h"

namespace {

std::deque<std::string> logLines;
int counter = 0;

void log(const std::string& line) {
  logLines.push_back(line);
  while (logLines.size() > 18) logLines.pop_front();
}

void draw() {
  scr::ScreenBuffer& s = scr::screen();
  s.clear(0x07);
  s.write(0, 0, "\xC9\xCD\xCD\xBB \xDA\xC4\xBF \xB0\xB1\xB2\xDB \x1E\x1F\x10\x11 \x01 \xF0 \xFA \x18\x19\x1A\x1B",
          0x07);
  s.write(0, 1, "YELLOWONBLUE", 0x1E);
  s.write(13, 1, "BLACKONBRIGHTRED", 0xC0);
  s.write(30, 1, "WHITEONBLACK", 0x0F);
  s.write(43, 1, "\xDC\xDF\xDB", 0x70);
  s.write(0, 2, "READY", 0x07);
  int y = 5;
  for (const auto& line : logLines) s.write(0, y++, line, 0x07);
  s.write(79, 24, "\xD9", 0x07);  // the bottom right cell too
  s.setCursor(10, 3);
  scr::flush();
}

// What the screen shows is left to the wait, which sends it to the terminal first.
void changeOneThing() {
  static int step = 0;
  scr::ScreenBuffer& s = scr::screen();
  switch (step++ % 3) {
    case 0:
      s.setCursor(20, 7);
      break;
    case 1:
      s.setCell(0, 2, scr::Cell{'R', 0x4F});
      break;
    default:
      s.setCell(1, 2, scr::Cell{'X', 0x07});
      break;
  }
  dos::delayMs(100);
}

}  // namespace

int main() {
  scr::openTerminal();
  draw();
  for (;;) {
    scr::InputEvent ev;
    if (!scr::backend().poll(ev, 1000)) continue;
    char text[80];
    ++counter;
    if (ev.kind == scr::InputEvent::Kind::Key) {
      if (ev.key == scr::kbAltF10) return 0;
      if (ev.key == scr::kbAltF9) dos::runtimeError(101);
      if (ev.key == scr::kbAltF7) {
        changeOneThing();
        continue;
      }
      if (ev.key == scr::kbAltF8) {
        int code = 0;
        dos::spawnProgram("/bin/sh",
                          {"sh", "-c", "printf 'CHILD-READY> '; read x; echo \"CHILD-GOT $x\""},
                          code);
        std::snprintf(text, sizeof text, "R%d RESUMED %d", counter, code);
        log(text);
        draw();
        continue;
      }
      std::snprintf(text, sizeof text, "K%d %04X %02X", counter, ev.key, ev.shift);
    } else {
      const char* kind = ev.kind == scr::InputEvent::Kind::MouseDown ? "DOWN"
                         : ev.kind == scr::InputEvent::Kind::MouseUp ? "UP"
                                                                     : "MOVE";
      std::snprintf(text, sizeof text, "M%d %s %d %d %d %d", counter, kind, ev.x, ev.y,
                    ev.buttons, ev.doubleClick ? 1 : 0);
    }
    log(text);
    draw();
  }
}

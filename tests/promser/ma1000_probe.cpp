// ma1000_probe: runs one MA1000 read or programming of promser in a real terminal, for the
// terminal tests (promser's own menus never take these roads: its reads and programming go
// to the EPROM data file).
//
//   ma1000_probe read|program RADIOTYPE
//
// The programmer is on COM1 (DOS_COM1) at 9600 baud; the programming sends an image with a
// byte pattern. At the end "PROBE END ok" or "PROBE END failed" is shown and a key ends it.
#include <cstdlib>
#include <string>

#include "ma1000/ma1000_read_program.h"
#include "platform/crt/crt.h"
#include "platform/screen/terminal.h"
#include "platform/serial/kit1988.h"
#include "promcore/globals.h"
#include "promcore/screen_routines.h"
#include "promcore/startup.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string what = argv[1];
  const char* args[] = {"promser"};
  promcore::SetCommandLine(1, args);
  scr::openTerminal();
  crt::init();
  promcore::InitScreen();
  kit1988::install();
  promcore::ComPort = 1;
  promcore::BaudRate = 9600;
  promcore::RadioType = static_cast<std::uint8_t>(std::atoi(argv[2]));
  promcore::EpromTypeSet = false;
  promcore::ImageBuffer = promcore::AllocImageBuffer();
  for (std::size_t i = 0; i < promcore::kImageSize; ++i)
    promcore::ImageBuffer[i] = static_cast<std::uint8_t>(i * 7 + 3);
  bool ok = false;
  if (what == "read") {
    ma1000::ReadEpromViaProgrammer(ok);
  } else {
    bool failed = true;
    ma1000::ProgramEpromThroughMA1000(failed);
    ok = !failed;
  }
  promcore::ClearScreen();
  promcore::WriteAt(ok ? "PROBE END ok" : "PROBE END failed", 2, 5, false);
  promcore::WaitAnyKey();
  kit1988::remove();
  return ok ? 0 : 1;
}

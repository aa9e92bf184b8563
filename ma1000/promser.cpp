#include "ma1000/promser.h"

#include "ma1000/data_file_device.h"
#include "platform/dos/fatal.h"
#include "platform/screen/screen.h"
#include "promcore/startup.h"

namespace ma1000 {

int PromserMain(int argc, const char* const* argv) {
  // Registered after the terminal's restore, so it runs first: its message still reaches the
  // program's screen.
  dos::atProgramEnd(ConvertBackAtExit);
  const int code = promcore::ProgramEntry(argc, argv);
  ConvertBackAtExit();
  scr::flush();
  return code;
}

}  // namespace ma1000

#include "ma1000/promser.h"

#include "ma1000/data_file_device.h"
#include "platform/dos/fatal.h"
#include "platform/screen/screen.h"
#include "promcore/startup.h"

namespace ma1000 {

int PromserMain(int argc, const char* const* argv) {
  // The work file of an Intel HEX data file goes on every way out.
  dos::atProgramEnd(RemoveWorkFileAtExit);
  const int code = promcore::ProgramEntry(argc, argv);
  RemoveWorkFileAtExit();
  scr::flush();
  return code;
}

}  // namespace ma1000

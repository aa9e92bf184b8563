// COPY EPROM works through the MA1000 programmer on the serial line; this build has no link to
// it yet, so the item returns to the menu at once.
#include "promcore/eprom_device.h"

namespace promcore {

void CopyEprom() {}

}  // namespace promcore

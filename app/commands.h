// KM's command numbers and help contexts (declared with the handler interface beneath the
// transceiver link and the application).
#pragma once

#include "chanstore/km_commands.h"

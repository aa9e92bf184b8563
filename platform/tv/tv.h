// The windowed UI framework: every header.
#pragma once

#include "platform/tv/commandset.h"
#include "platform/tv/desktop.h"
#include "platform/tv/dialog.h"
#include "platform/tv/drawbuffer.h"
#include "platform/tv/event.h"
#include "platform/tv/geometry.h"
#include "platform/tv/group.h"
#include "platform/tv/menu.h"
#include "platform/tv/object.h"
#include "platform/tv/palette.h"
#include "platform/tv/program.h"
#include "platform/tv/statusline.h"
#include "platform/tv/tvkeys.h"
#include "platform/tv/view.h"
#include "platform/tv/window.h"

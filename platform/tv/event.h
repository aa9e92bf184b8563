// Events, event kinds, the framework's own commands and message().
#pragma once

#include <cstdint>

#include "platform/tv/geometry.h"
#include "platform/tv/tvkeys.h"

using ushort = std::uint16_t;
using uchar = std::uint8_t;

// Event kinds (TEvent::what).
inline constexpr ushort evNothing = 0x0000, evMouseDown = 0x0001, evMouseUp = 0x0002,
                        evMouseMove = 0x0004, evMouseAuto = 0x0008, evKeyDown = 0x0010,
                        evCommand = 0x0100, evBroadcast = 0x0200;
// Masks.
inline constexpr ushort evMouse = 0x000F, evKeyboard = 0x0010, evMessage = 0xFF00,
                        positionalEvents = evMouse, focusedEvents = evKeyboard | evCommand;

// Mouse buttons and flags.
inline constexpr uchar mbLeftButton = 0x01, mbRightButton = 0x02;
inline constexpr uchar meMouseMoved = 0x01, meDoubleClick = 0x02;

// The framework's own commands.
inline constexpr ushort cmValid = 0, cmQuit = 1, cmError = 2, cmMenu = 3, cmClose = 4, cmZoom = 5,
                        cmResize = 6, cmNext = 7, cmPrev = 8, cmHelp = 9, cmOK = 10, cmCancel = 11,
                        cmYes = 12, cmNo = 13, cmDefault = 14;
// Broadcasts of the framework.
inline constexpr ushort cmReceivedFocus = 50, cmReleasedFocus = 51, cmCommandSetChanged = 52,
                        cmScrollBarChanged = 53, cmScrollBarClicked = 54, cmSelectWindowNum = 55;

// Help contexts of the framework.
inline constexpr ushort hcNoContext = 0, hcDragging = 1;

struct MouseEventType {
  TPoint where;              // screen position (views convert it with makeLocal)
  uchar buttons = 0;         // mbLeftButton, mbRightButton held
  uchar eventFlags = 0;      // meMouseMoved, meDoubleClick
  uchar controlKeyState = 0; // shift flags
};

// The first member of KeyDownEvent and of MessageEvent is the same 16-bit word: the key code of a
// key event is the command number of a command or broadcast event (views rely on this).
struct KeyDownEvent {
  ushort keyCode = 0;
  uchar controlKeyState = 0;
  uchar charCode() const { return uchar(keyCode & 0xFF); }
  uchar scanCode() const { return uchar(keyCode >> 8); }
};

struct MessageEvent {
  ushort command = 0;
  void* infoPtr = nullptr;
};

struct TEvent {
  ushort what = evNothing;
  MouseEventType mouse;
  union {
    KeyDownEvent keyDown;
    MessageEvent message;
  };

  TEvent() : message() {}
  TEvent(const TEvent&) = default;
  TEvent& operator=(const TEvent&) = default;

  // The shared key/command word, whichever kind of event this is.
  ushort word() const { return message.command; }
};

class TView;

// Hands an event of kind what with command and info straight to receiver's handleEvent. Returns
// the event's info pointer when the receiver handled (cleared) it, else nullptr; a null receiver
// does nothing.
void* message(TView* receiver, ushort what, ushort command, void* infoPtr);

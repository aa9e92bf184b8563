// Key codes as the views see them: the BIOS key word, scan code in the high byte and character in
// the low byte.
#pragma once

#include <cstdint>

#include "platform/screen/keys.h"

using ushort = std::uint16_t;

// The key words of the screen layer, under the names the views use.
using scr::kbNoKey;
using scr::kbEsc;
using scr::kbAltEsc;
using scr::kbBack;
using scr::kbCtrlBack;
using scr::kbAltBack;
using scr::kbTab;
using scr::kbShiftTab;
using scr::kbEnter;
using scr::kbCtrlEnter;
using scr::kbAltEnter;
using scr::kbSpace;
using scr::kbGrayMinus;
using scr::kbGrayPlus;
using scr::kbGrayStar;
using scr::kbCtrlA;
using scr::kbCtrlB;
using scr::kbCtrlC;
using scr::kbCtrlD;
using scr::kbCtrlE;
using scr::kbCtrlF;
using scr::kbCtrlG;
using scr::kbCtrlH;
using scr::kbCtrlI;
using scr::kbCtrlJ;
using scr::kbCtrlK;
using scr::kbCtrlL;
using scr::kbCtrlM;
using scr::kbCtrlN;
using scr::kbCtrlO;
using scr::kbCtrlP;
using scr::kbCtrlQ;
using scr::kbCtrlR;
using scr::kbCtrlS;
using scr::kbCtrlT;
using scr::kbCtrlU;
using scr::kbCtrlV;
using scr::kbCtrlW;
using scr::kbCtrlX;
using scr::kbCtrlY;
using scr::kbCtrlZ;
using scr::kbAltA;
using scr::kbAltB;
using scr::kbAltC;
using scr::kbAltD;
using scr::kbAltE;
using scr::kbAltF;
using scr::kbAltG;
using scr::kbAltH;
using scr::kbAltI;
using scr::kbAltJ;
using scr::kbAltK;
using scr::kbAltL;
using scr::kbAltM;
using scr::kbAltN;
using scr::kbAltO;
using scr::kbAltP;
using scr::kbAltQ;
using scr::kbAltR;
using scr::kbAltS;
using scr::kbAltT;
using scr::kbAltU;
using scr::kbAltV;
using scr::kbAltW;
using scr::kbAltX;
using scr::kbAltY;
using scr::kbAltZ;
using scr::kbAlt1;
using scr::kbAlt2;
using scr::kbAlt3;
using scr::kbAlt4;
using scr::kbAlt5;
using scr::kbAlt6;
using scr::kbAlt7;
using scr::kbAlt8;
using scr::kbAlt9;
using scr::kbAlt0;
using scr::kbAltMinus;
using scr::kbAltEqual;
using scr::kbF1;
using scr::kbF2;
using scr::kbF3;
using scr::kbF4;
using scr::kbF5;
using scr::kbF6;
using scr::kbF7;
using scr::kbF8;
using scr::kbF9;
using scr::kbF10;
using scr::kbShiftF1;
using scr::kbShiftF2;
using scr::kbShiftF3;
using scr::kbShiftF4;
using scr::kbShiftF5;
using scr::kbShiftF6;
using scr::kbShiftF7;
using scr::kbShiftF8;
using scr::kbShiftF9;
using scr::kbShiftF10;
using scr::kbCtrlF1;
using scr::kbCtrlF2;
using scr::kbCtrlF3;
using scr::kbCtrlF4;
using scr::kbCtrlF5;
using scr::kbCtrlF6;
using scr::kbCtrlF7;
using scr::kbCtrlF8;
using scr::kbCtrlF9;
using scr::kbCtrlF10;
using scr::kbAltF1;
using scr::kbAltF2;
using scr::kbAltF3;
using scr::kbAltF4;
using scr::kbAltF5;
using scr::kbAltF6;
using scr::kbAltF7;
using scr::kbAltF8;
using scr::kbAltF9;
using scr::kbAltF10;
using scr::kbHome;
using scr::kbUp;
using scr::kbPgUp;
using scr::kbLeft;
using scr::kbRight;
using scr::kbEnd;
using scr::kbDown;
using scr::kbPgDn;
using scr::kbIns;
using scr::kbDel;
using scr::kbCtrlLeft;
using scr::kbCtrlRight;
using scr::kbCtrlEnd;
using scr::kbCtrlPgDn;
using scr::kbCtrlHome;
using scr::kbCtrlPgUp;
using scr::kbCtrlUp;
using scr::kbCtrlDown;
using scr::kbCtrlIns;
using scr::kbCtrlDel;
using scr::kbAltHome;
using scr::kbAltUp;
using scr::kbAltPgUp;
using scr::kbAltLeft;
using scr::kbAltRight;
using scr::kbAltEnd;
using scr::kbAltDown;
using scr::kbAltPgDn;
using scr::kbAltIns;
using scr::kbAltDel;

// Shift flags of a key event (as the BIOS keeps them).
inline constexpr std::uint8_t kbRightShift = 0x01, kbLeftShift = 0x02, kbShift = 0x03,
                              kbCtrlShift = 0x04, kbAltShift = 0x08;

// The Alt key code of a letter or digit (either case); 0 for anything else.
ushort getAltCode(char c);
// The upper-case letter or digit of an Alt key code; 0 for anything else.
char getAltChar(ushort keyCode);
// The control keys that stand for cursor keys (Ctrl-S Left, Ctrl-D Right, Ctrl-E Up, Ctrl-X Down,
// Ctrl-A Home, Ctrl-F End, Ctrl-G Del, Ctrl-V Ins, Ctrl-R PgUp, Ctrl-C PgDn, Ctrl-H Back) mapped
// onto those keys; every other key code is returned as it is.
ushort ctrlToArrow(ushort keyCode);
// The upper-cased character after the first '~' of a text; 0 when it has none.
char hotKey(const char* s);

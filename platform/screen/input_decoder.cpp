#include "platform/screen/input_decoder.h"

#include <algorithm>
#include <optional>

#include "platform/screen/keys.h"

namespace scr {
namespace {

constexpr char kEscChar = '\x1b';

InputEvent keyEvent(std::uint16_t key, std::uint8_t shift) {
  InputEvent ev;
  ev.kind = InputEvent::Kind::Key;
  ev.key = key;
  ev.shift = shift;
  return ev;
}

// Shift flags from xterm's modifier parameter (1 + bits: 1 Shift, 2 Alt, 4 Ctrl, 8 Meta).
std::uint8_t modifierFlags(int param) {
  if (param < 2) return 0;
  const int m = param - 1;
  std::uint8_t f = 0;
  if (m & 1) f |= kShiftLeft;
  if (m & (2 | 8)) f |= kShiftAlt;
  if (m & 4) f |= kShiftCtrl;
  return f;
}

// The cursor and editing keys: their words plain, with Ctrl and with Alt.
enum class Nav : std::uint8_t { Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del };

struct NavWords {
  std::uint16_t plain, ctrl, alt;
};

constexpr NavWords kNavWords[] = {
    {kbUp, kbCtrlUp, kbAltUp},       {kbDown, kbCtrlDown, kbAltDown},
    {kbLeft, kbCtrlLeft, kbAltLeft}, {kbRight, kbCtrlRight, kbAltRight},
    {kbHome, kbCtrlHome, kbAltHome}, {kbEnd, kbCtrlEnd, kbAltEnd},
    {kbPgUp, kbCtrlPgUp, kbAltPgUp}, {kbPgDn, kbCtrlPgDn, kbAltPgDn},
    {kbIns, kbCtrlIns, kbAltIns},    {kbDel, kbCtrlDel, kbAltDel},
};

InputEvent navKey(Nav n, std::uint8_t flags) {
  const NavWords& w = kNavWords[static_cast<int>(n)];
  std::uint16_t key = w.plain;
  if (flags & kShiftAlt) key = w.alt;
  else if (flags & kShiftCtrl) key = w.ctrl;
  return keyEvent(key, flags);
}

// F1..F10 (n = 1..10): plain 3Bh.., Shift 54h.., Ctrl 5Eh.., Alt 68h...
InputEvent functionKey(int n, std::uint8_t flags) {
  int scan = 0x3A + n;
  if (flags & kShiftAlt) scan = 0x67 + n;
  else if (flags & kShiftCtrl) scan = 0x5D + n;
  else if (flags & kShiftLeft) scan = 0x53 + n;
  return keyEvent(static_cast<std::uint16_t>(scan << 8), flags);
}

// The flags a plain character carries: Shift for the shifted characters of a US keyboard,
// Ctrl for the control codes that only Ctrl makes.
std::uint8_t charFlags(std::uint8_t ch) {
  if (needsShift(ch)) return kShiftLeft;
  if (ch < 0x20 && ch != 0x08 && ch != 0x09 && ch != 0x0D && ch != 0x1B) return kShiftCtrl;
  return 0;
}

// Alt with a printable character: the key's scan code without a character; the digit row
// has its own Alt codes (Alt-1 78h .. Alt-0 81h, Alt-Minus 82h, Alt-Equals 83h).
std::optional<InputEvent> altKey(std::uint8_t ch) {
  if (ch == ' ') return keyEvent(kbSpace, kShiftAlt);
  const std::uint8_t scan = scanCodeOf(ch);
  if (scan == 0) return std::nullopt;
  const std::uint8_t flags = static_cast<std::uint8_t>(kShiftAlt | (needsShift(ch) ? kShiftLeft : 0));
  const int code = (scan >= 0x02 && scan <= 0x0D) ? scan + 0x76 : scan;
  return keyEvent(static_cast<std::uint16_t>(code << 8), flags);
}

// Length of a UTF-8 sequence from its lead byte; 0 for a byte that cannot lead one.
std::size_t utf8Length(unsigned char b) {
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 0;
}

// Parses the numeric parameters of a control sequence ("1;5" gives {1, 5}); empty fields
// are 0. False when a parameter is out of any sane range or not numeric.
bool parseParams(std::string_view text, std::vector<int>& params) {
  params.clear();
  int value = 0;
  bool any = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      if (value > 100000) return false;
      any = true;
    } else if (c == ';' || c == ':') {
      params.push_back(value);
      value = 0;
      any = false;
    } else {
      return false;
    }
  }
  if (any || !params.empty()) params.push_back(value);
  return true;
}

}  // namespace

void InputDecoder::reset() {
  pending_.clear();
  held_ = 0;
  lastPressValid_ = false;
}

int InputDecoder::msUntilExpiry(std::uint64_t nowMs) const {
  if (pending_.empty()) return -1;
  const std::uint64_t due = pendingSince_ + static_cast<std::uint64_t>(escDelayMs_);
  return nowMs >= due ? 0 : static_cast<int>(due - nowMs);
}

void InputDecoder::expire(std::uint64_t nowMs, std::vector<InputEvent>& out) {
  if (pending_.empty() || msUntilExpiry(nowMs) > 0) return;
  if (pending_.size() == 1 && pending_[0] == kEscChar) {
    out.push_back(keyEvent(kbEsc, 0));
  } else if (pending_.size() == 2 && pending_[0] == kEscChar &&
             (pending_[1] == 'O' || pending_[1] == '[')) {
    // What began like a key sequence was Alt with the letter (Alt-O opens a menu).
    if (auto ev = altKey(static_cast<std::uint8_t>(pending_[1]))) out.push_back(*ev);
  }
  // Anything else pending is the unfinished rest of a sequence or character: dropped.
  pending_.clear();
}

void InputDecoder::feed(std::string_view bytes, std::uint64_t nowMs, std::vector<InputEvent>& out) {
  if (bytes.empty()) return;
  // Bytes that waited past the delay belong to no sequence with the new ones.
  expire(nowMs, out);
  if (pending_.empty()) pendingSince_ = nowMs;
  pending_.append(bytes);
  std::size_t start = 0;
  while (start < pending_.size()) {
    std::size_t used = 0;
    const Result r = decodeOne(std::string_view(pending_).substr(start), used, out, nowMs);
    if (r == Result::NeedMore) break;
    start += std::max<std::size_t>(used, 1);
  }
  pending_.erase(0, start);
  if (!pending_.empty() && start > 0) pendingSince_ = nowMs;
}

InputDecoder::Result InputDecoder::decodeOne(std::string_view b, std::size_t& used, std::vector<InputEvent>& out,
                                             std::uint64_t nowMs) {
  const auto first = static_cast<unsigned char>(b[0]);
  if (first != static_cast<unsigned char>(kEscChar)) {
    if (first == 0x7F || first == 0x08) {
      used = 1;
      out.push_back(keyEvent(kbBack, 0));
      return Result::Done;
    }
    if (first < 0x80) {
      used = 1;
      out.push_back(keyEvent(keyWordOf(first), charFlags(first)));
      return Result::Done;
    }
    const std::size_t len = utf8Length(first);
    if (len == 0) {
      used = 1;  // a stray continuation byte or an invalid lead: nothing typed
      return Result::Done;
    }
    if (b.size() < len) return Result::NeedMore;
    char32_t c = first & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
    for (std::size_t i = 1; i < len; ++i) {
      const auto cont = static_cast<unsigned char>(b[i]);
      if ((cont & 0xC0) != 0x80) {
        used = i;  // broken sequence: drop what came so far, decode the next byte afresh
        return Result::Done;
      }
      c = (c << 6) | (cont & 0x3F);
    }
    used = len;
    const std::uint8_t ch = unicodeToCp437(c);
    if (ch != '?' && ch >= 0x80) out.push_back(keyEvent(ch, 0));
    return Result::Done;
  }

  if (b.size() < 2) return Result::NeedMore;
  const auto second = static_cast<unsigned char>(b[1]);
  if (second == '[') return decodeCsi(b, used, out, nowMs);
  if (second == 'O') return decodeSs3(b, used, out);
  if (second >= 0x20 && second < 0x7F) {
    used = 2;
    if (auto ev = altKey(second)) out.push_back(*ev);
    return Result::Done;
  }
  switch (second) {
    case 0x7F:
    case 0x08:
      used = 2;
      out.push_back(keyEvent(kbAltBack, kShiftAlt));
      return Result::Done;
    case 0x0D:
      used = 2;
      out.push_back(keyEvent(kbAltEnter, kShiftAlt));
      return Result::Done;
    default:
      // Esc followed by another key (Esc pressed twice, or Esc then Ctrl+letter).
      used = 1;
      out.push_back(keyEvent(kbEsc, 0));
      return Result::Done;
  }
}

InputDecoder::Result InputDecoder::decodeCsi(std::string_view b, std::size_t& used, std::vector<InputEvent>& out,
                                             std::uint64_t nowMs) {
  if (b.size() < 3) return Result::NeedMore;

  // X10 mouse report: ESC [ M, then button, column and row, each plus 32.
  if (b[2] == 'M') {
    if (b.size() < 6) return Result::NeedMore;
    used = 6;
    const int cb = static_cast<unsigned char>(b[3]) - 32;
    const int col = static_cast<unsigned char>(b[4]) - 32;
    const int row = static_cast<unsigned char>(b[5]) - 32;
    if (cb < 0 || col < 1 || row < 1 || (cb & 64)) return Result::Done;  // wheel: not a button
    std::uint8_t shift = 0;
    if (cb & 4) shift |= kShiftLeft;
    if (cb & 8) shift |= kShiftAlt;
    if (cb & 16) shift |= kShiftCtrl;
    const int button = cb & 3;
    const bool motion = (cb & 32) != 0;
    // The old form does not tell which button went up: all of them did.
    mouse(button, button != 3 || motion, motion, col - 1, row - 1, shift, nowMs, out);
    return Result::Done;
  }

  // Linux console function keys: ESC [ [ A .. ESC [ [ E are F1..F5.
  if (b[2] == '[') {
    if (b.size() < 4) return Result::NeedMore;
    used = 4;
    if (b[3] >= 'A' && b[3] <= 'E') out.push_back(functionKey(b[3] - 'A' + 1, 0));
    return Result::Done;
  }

  // A control sequence: parameter bytes 30h..3Fh, intermediate bytes 20h..2Fh, one final
  // byte 40h..7Eh. rxvt ends modified keys with '$', '^' or '@' in place of '~'.
  std::size_t i = 2;
  while (i < b.size()) {
    const auto c = static_cast<unsigned char>(b[i]);
    if (c >= 0x20 && c <= 0x3F) {
      if (i > 2 && (c == '$' || c == '^' || c == '@') && b[i - 1] >= '0' && b[i - 1] <= '9') break;
      ++i;
      continue;
    }
    break;
  }
  if (i >= b.size()) return Result::NeedMore;
  const auto final = static_cast<unsigned char>(b[i]);
  used = i + 1;
  if (final < 0x40 && final != '$' && final != '^' && final != '@') {
    // Not a sequence after all (a control character in the middle): drop up to it.
    used = i;
    return Result::Done;
  }
  if (final > 0x7E) {
    used = i;
    return Result::Done;
  }

  std::string_view body = b.substr(2, i - 2);
  // SGR mouse report: ESC [ < button ; column ; row, M for a press or motion, m for a release.
  if (!body.empty() && body[0] == '<') {
    if (final != 'M' && final != 'm') return Result::Done;
    std::vector<int> p;
    if (!parseParams(body.substr(1), p) || p.size() != 3) return Result::Done;
    const int cb = p[0];
    if (cb & 64) return Result::Done;  // wheel
    std::uint8_t shift = 0;
    if (cb & 4) shift |= kShiftLeft;
    if (cb & 8) shift |= kShiftAlt;
    if (cb & 16) shift |= kShiftCtrl;
    const bool motion = (cb & 32) != 0;
    if (p[1] < 1 || p[2] < 1) return Result::Done;
    mouse(cb & 3, final == 'M', motion, p[1] - 1, p[2] - 1, shift, nowMs, out);
    return Result::Done;
  }
  if (!body.empty() && (body[0] < '0' || body[0] > ';')) return Result::Done;  // private forms

  std::vector<int> p;
  if (!parseParams(body, p)) return Result::Done;
  const int p0 = p.empty() ? 0 : p[0];
  const std::uint8_t flags = modifierFlags(p.size() >= 2 ? p[1] : 1);

  switch (final) {
    case 'A': out.push_back(navKey(Nav::Up, flags)); return Result::Done;
    case 'B': out.push_back(navKey(Nav::Down, flags)); return Result::Done;
    case 'C': out.push_back(navKey(Nav::Right, flags)); return Result::Done;
    case 'D': out.push_back(navKey(Nav::Left, flags)); return Result::Done;
    case 'H': out.push_back(navKey(Nav::Home, flags)); return Result::Done;
    case 'F': out.push_back(navKey(Nav::End, flags)); return Result::Done;
    case 'P': out.push_back(functionKey(1, flags)); return Result::Done;
    case 'Q': out.push_back(functionKey(2, flags)); return Result::Done;
    case 'R': out.push_back(functionKey(3, flags)); return Result::Done;
    case 'S': out.push_back(functionKey(4, flags)); return Result::Done;
    case 'Z': out.push_back(keyEvent(kbShiftTab, kShiftLeft)); return Result::Done;
    // rxvt: Shift with the arrows.
    case 'a': out.push_back(navKey(Nav::Up, kShiftLeft)); return Result::Done;
    case 'b': out.push_back(navKey(Nav::Down, kShiftLeft)); return Result::Done;
    case 'c': out.push_back(navKey(Nav::Right, kShiftLeft)); return Result::Done;
    case 'd': out.push_back(navKey(Nav::Left, kShiftLeft)); return Result::Done;
    case '~':
    case '$':
    case '^':
    case '@': {
      std::uint8_t f = flags;
      if (final == '$') f |= kShiftLeft;
      if (final == '^') f |= kShiftCtrl;
      if (final == '@') f |= kShiftCtrl | kShiftLeft;
      switch (p0) {
        case 1: case 7: out.push_back(navKey(Nav::Home, f)); break;
        case 2: out.push_back(navKey(Nav::Ins, f)); break;
        case 3: out.push_back(navKey(Nav::Del, f)); break;
        case 4: case 8: out.push_back(navKey(Nav::End, f)); break;
        case 5: out.push_back(navKey(Nav::PgUp, f)); break;
        case 6: out.push_back(navKey(Nav::PgDn, f)); break;
        case 11: case 12: case 13: case 14: case 15:
          out.push_back(functionKey(p0 - 10, f));
          break;
        case 17: case 18: case 19: case 20: case 21:
          out.push_back(functionKey(p0 - 11, f));
          break;
        default: break;  // F11 and up, paste brackets: no key of this machine
      }
      return Result::Done;
    }
    default:
      return Result::Done;  // focus reports and the like
  }
}

InputDecoder::Result InputDecoder::decodeSs3(std::string_view b, std::size_t& used, std::vector<InputEvent>& out) {
  if (b.size() < 3) return Result::NeedMore;
  // An optional modifier parameter (ESC O 5 P, ESC O 1;5 P), then one final letter.
  std::size_t i = 2;
  while (i < b.size() && ((b[i] >= '0' && b[i] <= '9') || b[i] == ';')) ++i;
  if (i >= b.size()) return Result::NeedMore;
  const auto final = static_cast<unsigned char>(b[i]);
  std::vector<int> p;
  const bool numeric = parseParams(b.substr(2, i - 2), p);
  const bool known = (final >= 'A' && final <= 'D') || final == 'H' || final == 'F' ||
                     (final >= 'P' && final <= 'S') || (final >= 'a' && final <= 'd') ||
                     final == 'M' || (final >= 'j' && final <= 'y');
  if (!known || !numeric) {
    // Not a key sequence: it was Alt-O, and what follows is typed on its own.
    used = 2;
    if (auto ev = altKey('O')) out.push_back(*ev);
    return Result::Done;
  }
  used = i + 1;
  const std::uint8_t flags = modifierFlags(p.empty() ? 1 : p.back());
  switch (final) {
    case 'A': out.push_back(navKey(Nav::Up, flags)); break;
    case 'B': out.push_back(navKey(Nav::Down, flags)); break;
    case 'C': out.push_back(navKey(Nav::Right, flags)); break;
    case 'D': out.push_back(navKey(Nav::Left, flags)); break;
    case 'H': out.push_back(navKey(Nav::Home, flags)); break;
    case 'F': out.push_back(navKey(Nav::End, flags)); break;
    case 'P': case 'Q': case 'R': case 'S':
      out.push_back(functionKey(final - 'P' + 1, flags));
      break;
    // rxvt: Ctrl with the arrows.
    case 'a': out.push_back(navKey(Nav::Up, kShiftCtrl)); break;
    case 'b': out.push_back(navKey(Nav::Down, kShiftCtrl)); break;
    case 'c': out.push_back(navKey(Nav::Right, kShiftCtrl)); break;
    case 'd': out.push_back(navKey(Nav::Left, kShiftCtrl)); break;
    // The keypad in application mode.
    case 'M': out.push_back(keyEvent(kbEnter, flags)); break;
    case 'j': out.push_back(keyEvent(kbGrayStar, flags)); break;
    case 'k': out.push_back(keyEvent(kbGrayPlus, flags)); break;
    case 'm': out.push_back(keyEvent(kbGrayMinus, flags)); break;
    case 'o': out.push_back(keyEvent(0x352F, flags)); break;
    case 'n': out.push_back(keyEvent(0x532E, flags)); break;
    case 'l': out.push_back(keyEvent(0x4E2C, flags)); break;  // the VT keypad's comma
    default: {
      // 'p'..'y': the keypad digits 0..9 with their keypad scan codes.
      static constexpr std::uint8_t kPadScan[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B,
                                                    0x4C, 0x4D, 0x47, 0x48, 0x49};
      const int d = final - 'p';
      out.push_back(keyEvent(static_cast<std::uint16_t>(kPadScan[d] << 8 | ('0' + d)), flags));
      break;
    }
  }
  return Result::Done;
}

void InputDecoder::mouse(int button, bool press, bool motion, int col, int row,
                         std::uint8_t shift, std::uint64_t nowMs, std::vector<InputEvent>& out) {
  // Button numbers of the reports: 0 left, 1 middle, 2 right, 3 none (or all up, X10).
  const std::uint8_t bit = button == 0 ? 1 : button == 2 ? 2 : 0;
  InputEvent ev;
  ev.shift = shift;
  const bool onScreen = col < kColumns && row < kRows;
  ev.x = std::min(col, kColumns - 1);
  ev.y = std::min(row, kRows - 1);

  if (motion) {
    if (button == 3) held_ = 0;
    else if (bit != 0) held_ |= bit;
    if (held_ == 0 && button != 3) return;  // a drag with the middle button only
    ev.kind = InputEvent::Kind::MouseMove;
    ev.buttons = held_;
    out.push_back(ev);
    return;
  }
  if (press && button != 3) {
    if (bit == 0 || !onScreen) return;  // middle button, or beside the 80x25 screen
    held_ |= bit;
    ev.kind = InputEvent::Kind::MouseDown;
    ev.buttons = held_;
    ev.doubleClick = lastPressValid_ && lastPressButton_ == bit && lastPressX_ == ev.x &&
                     lastPressY_ == ev.y && nowMs - lastPressMs_ <= kDoubleClickMs;
    // A double click ends the pair: a third quick press starts a new one.
    lastPressValid_ = !ev.doubleClick;
    lastPressButton_ = bit;
    lastPressX_ = ev.x;
    lastPressY_ = ev.y;
    lastPressMs_ = nowMs;
    out.push_back(ev);
    return;
  }
  // A release: of one button (SGR), or of all of them (X10 button 3).
  const std::uint8_t released = button == 3 ? held_ : bit;
  if (released == 0 || (held_ & released) == 0) return;
  held_ = static_cast<std::uint8_t>(held_ & ~released);
  ev.kind = InputEvent::Kind::MouseUp;
  ev.buttons = held_;
  out.push_back(ev);
}

}  // namespace scr

#include "platform/screen/terminal.h"

#include <curses.h>
#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos/clock.h"
#include "platform/dos/fatal.h"
#include "platform/dos/program.h"
#include "platform/dos/temporary_files.h"

// ncurses defines these as macros; they clash with the member functions.
#undef beep
#undef timeout

namespace scr {
namespace {

constexpr char kMouseOn[] = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
constexpr char kMouseOff[] = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";

const int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

enum class ColourMode : std::uint8_t { Mono, Eight, Sixteen };

// Everything the terminal's restore needs, also from a signal handler.
struct TerminalState {
  SCREEN* screen = nullptr;
  TerminalBackend* backend = nullptr;
  bool active = false;  // the terminal is in our modes
  termios original{};
  termios program{};
  bool haveOriginal = false;
  ColourMode colours = ColourMode::Mono;
  // 64 pairs, one short of the 8 x 8 combinations: pairs are given out as combinations first
  // show (pairOfCombination, 0 while it has none).
  bool pairsOnDemand = false;
  std::array<short, 64> pairOfCombination{};
  short nextPair = 1;
  std::array<bool, 257> pairReady{};
  // What a signal handler writes to put the terminal back (the ncurses way is not safe there).
  std::array<char, 512> resetBytes{};
  std::size_t resetLength = 0;
  // What a stop handler writes to take the terminal again once the program is continued.
  std::array<char, 512> retakeBytes{};
  std::size_t retakeLength = 0;
  struct sigaction previous[NSIG]{};
  bool handlersInstalled = false;
  bool hooksRegistered = false;
  // The C streams as they were, and the streams that stand in for them while the terminal is
  // ours (see passOutput).
  FILE* originalOut = nullptr;
  FILE* originalErr = nullptr;
  FILE* passOut = nullptr;
  FILE* passErr = nullptr;
};

TerminalState g;
volatile sig_atomic_t gActive = 0;
// The terminal needs drawing afresh: its size may have changed, something was written to it
// past the screen layer, or the program was stopped and continued.
volatile sig_atomic_t gResized = 0;
// The program was stopped and continued: the cursor shape is to be set again.
volatile sig_atomic_t gRetaken = 0;

// What the program says when the terminal has fewer columns or lines than the screen: at
// start-up, after the terminal is given back, and on the terminal itself when it shrinks while
// the program runs.
std::string tooSmallMessage(int columns, int lines) {
  return "The terminal has " + std::to_string(columns) + " columns and " +
         std::to_string(lines) + " lines; this program needs at least " +
         std::to_string(kColumns) + " columns and " + std::to_string(kRows) + " lines.";
}

// The text in lines of at most `width` columns, broken between words; a word longer than a
// line is broken where the line ends.
std::vector<std::string> wrapWords(const std::string& text, int width) {
  std::vector<std::string> lines;
  if (width <= 0) return lines;
  const auto w = static_cast<std::size_t>(width);
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    std::string word = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.size() + 1 + word.size() <= w) {
      line += ' ' + word;
      continue;
    }
    if (!line.empty()) lines.push_back(line);
    while (word.size() > w) {
      lines.push_back(word.substr(0, w));
      word.erase(0, w);
    }
    line = word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// The message, wrapped, on a terminal too small for the screen (as much of it as its lines
// hold). Drawn afresh: a terminal that shrank may have moved its lines.
void showTooSmall() {
  erase();
  clearok(curscr, TRUE);
  const auto lines = wrapWords(tooSmallMessage(COLS, LINES), COLS);
  for (std::size_t y = 0; y < lines.size() && static_cast<int>(y) < LINES; ++y)
    mvaddnstr(static_cast<int>(y), 0, lines[y].c_str(), COLS);
}

void writeAllTo(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
}

void writeAll(const char* p, std::size_t n) { writeAllTo(STDOUT_FILENO, p, n); }

void appendTo(std::array<char, 512>& bytes, std::size_t& length, const char* s) {
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return;
  const std::size_t n = std::strlen(s);
  if (length + n >= bytes.size()) return;
  std::memcpy(bytes.data() + length, s, n);
  length += n;
}

void appendReset(const char* s) { appendTo(g.resetBytes, g.resetLength, s); }
void appendRetake(const char* s) { appendTo(g.retakeBytes, g.retakeLength, s); }

// Text that the program writes to standard output or standard error goes to the terminal past
// the screen layer and lands over whatever the screen shows: the C streams pass it on and ask
// for the whole screen to be drawn again. A bell alone changes nothing on the screen.
ssize_t passOutput(void* cookie, const char* buf, std::size_t n) {
  const int fd = static_cast<int>(reinterpret_cast<std::intptr_t>(cookie));
  writeAllTo(fd, buf, n);
  for (std::size_t i = 0; i < n; ++i) {
    if (buf[i] != '\a') {
      if (gActive) gResized = 1;
      break;
    }
  }
  return static_cast<ssize_t>(n);
}

FILE* passStream(int fd) {
  cookie_io_functions_t io{};
  io.write = passOutput;
  FILE* f = ::fopencookie(reinterpret_cast<void*>(static_cast<std::intptr_t>(fd)), "w", io);
  if (f != nullptr) std::setvbuf(f, nullptr, _IONBF, 0);
  return f;
}

void passStreamsOn() {
  if (g.passOut != nullptr) return;
  std::fflush(stdout);
  std::fflush(stderr);
  g.originalOut = stdout;
  g.passOut = passStream(STDOUT_FILENO);
  if (g.passOut != nullptr) stdout = g.passOut;
  if (::isatty(STDERR_FILENO)) {
    g.originalErr = stderr;
    g.passErr = passStream(STDERR_FILENO);
    if (g.passErr != nullptr) stderr = g.passErr;
  }
}

void passStreamsOff() {
  if (g.passOut != nullptr) {
    std::fflush(g.passOut);
    stdout = g.originalOut;
    std::fclose(g.passOut);
    g.passOut = nullptr;
  }
  if (g.passErr != nullptr) {
    std::fflush(g.passErr);
    stderr = g.originalErr;
    std::fclose(g.passErr);
    g.passErr = nullptr;
  }
}

// Puts the terminal back with nothing but write() and tcsetattr(): safe in a signal handler.
void emergencyRestore() {
  if (!gActive) return;
  gActive = 0;
  writeAll(g.resetBytes.data(), g.resetLength);
  if (g.haveOriginal) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g.original);
}

void onSignal(int sig) {
  if (sig == SIGWINCH) {
    gResized = 1;
    return;
  }
  const int saved = errno;
  // A signal that ends the program takes its unfinished files with it, before the shell
  // gets the terminal back.
  if (dos::isEndingSignal(sig)) dos::removeTemporaryFiles();
  emergencyRestore();
  // The signal takes its course: the handler that was there before ours, or the default.
  ::sigaction(sig, &g.previous[sig], nullptr);
  ::raise(sig);
  errno = saved;
}

// A stop from outside (kill -TSTP; the terminal sends no Ctrl-Z signal in raw mode): the
// terminal is handed back as at the end of the program, the program stops, and once it is
// continued it takes the terminal again and draws the whole screen. Nothing but write(),
// tcsetattr() and signal calls here.
void onStop(int sig) {
  const int saved = errno;
  const bool wasActive = gActive != 0;
  if (wasActive) {
    gActive = 0;
    writeAll(g.resetBytes.data(), g.resetLength);
    if (g.haveOriginal) ::tcsetattr(STDIN_FILENO, TCSADRAIN, &g.original);
  }
  // Stop the way the signal stops a program: its default action, while it is let through.
  struct sigaction mine{}, dfl{};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(sig, &dfl, &mine);
  sigset_t only, old;
  sigemptyset(&only);
  sigaddset(&only, sig);
  ::sigprocmask(SIG_UNBLOCK, &only, &old);
  ::raise(sig);
  // Continued.
  ::sigprocmask(SIG_SETMASK, &old, nullptr);
  ::sigaction(sig, &mine, nullptr);
  if (wasActive) {
    ::tcsetattr(STDIN_FILENO, TCSADRAIN, &g.program);
    writeAll(g.retakeBytes.data(), g.retakeLength);
    gActive = 1;
    gRetaken = 1;
    gResized = 1;
  }
  errno = saved;
}

// What was there before: read before ncurses starts, since ncurses puts handlers of its own
// on SIGINT and SIGTERM (ending the program with exit code 1) where it finds the default, and
// on SIGTSTP.
void recordHandlers() {
  if (g.handlersInstalled) return;
  for (int sig : kSignals) ::sigaction(sig, nullptr, &g.previous[sig]);
  ::sigaction(SIGWINCH, nullptr, &g.previous[SIGWINCH]);
  ::sigaction(SIGTSTP, nullptr, &g.previous[SIGTSTP]);
}

void installHandlers() {
  if (g.handlersInstalled) return;
  g.handlersInstalled = true;
  struct sigaction sa{};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;
  for (int sig : kSignals) {
    if (g.previous[sig].sa_handler == SIG_IGN) continue;  // ignored by whoever started us
    ::sigaction(sig, &sa, nullptr);
  }
  struct sigaction winch{};
  winch.sa_handler = onSignal;
  sigemptyset(&winch.sa_mask);
  winch.sa_flags = SA_RESTART;
  ::sigaction(SIGWINCH, &winch, nullptr);
  // A program started without job control keeps ignoring stops.
  if (g.previous[SIGTSTP].sa_handler != SIG_IGN) {
    struct sigaction stop{};
    stop.sa_handler = onStop;
    sigemptyset(&stop.sa_mask);
    stop.sa_flags = SA_RESTART;
    ::sigaction(SIGTSTP, &stop, nullptr);
  }
}

void removeHandlers() {
  if (!g.handlersInstalled) return;
  g.handlersInstalled = false;
  for (int sig : kSignals) ::sigaction(sig, &g.previous[sig], nullptr);
  ::sigaction(SIGWINCH, &g.previous[SIGWINCH], nullptr);
  ::sigaction(SIGTSTP, &g.previous[SIGTSTP], nullptr);
}

// The ncurses way back: mouse reports off, cursor shown, the shell's modes and screen.
void restoreTerminal() {
  if (!g.active) return;
  g.active = false;
  gActive = 0;
  std::fflush(stdout);
  writeAll(kMouseOff, sizeof kMouseOff - 1);
  curs_set(1);
  endwin();
  std::fflush(stdout);
  if (g.haveOriginal) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g.original);
  removeHandlers();
  passStreamsOff();
}

bool codesetIsUtf8() {
  const char* cs = nl_langinfo(CODESET);
  if (cs == nullptr) return false;
  std::string s(cs);
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s == "utf-8" || s == "utf8";
}

// The glyphs need a UTF-8 character set: the user's when it is one, else C.UTF-8. Only the
// character type is taken from the user: number and date formats stay those of "C".
void chooseLocale() {
  std::setlocale(LC_CTYPE, "");
  if (codesetIsUtf8()) return;
  for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
    if (std::setlocale(LC_CTYPE, name) != nullptr && codesetIsUtf8()) return;
  }
}

// DOS colour numbers (blue 1, green 2, cyan 3, red 4, ...) to curses colour numbers.
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN, COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

void chooseColours() {
  g.colours = ColourMode::Mono;
  g.pairsOnDemand = false;
  if (!has_colors() || start_color() == ERR) return;
  if (COLORS >= 16 && COLOR_PAIRS >= 257) {
    g.colours = ColourMode::Sixteen;
  } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
    g.colours = ColourMode::Eight;
    g.pairsOnDemand = COLOR_PAIRS < 65;
  } else {
    return;
  }
  g.pairOfCombination.fill(0);
  g.nextPair = 1;
  // Every cell has a pair of its own colours: pair 0 is left to the terminal's own colours.
  // Where lines of the screen move, ncurses scrolls them on the terminal; were pair 0 of colours
  // of its own, it would then write each line scrolled in twice on a terminal that does not
  // clear with the current background (no "bce", as tmux and screen describe themselves): once
  // as blanks of those colours and once with what the line holds. With the terminal's own
  // colours it writes the line once.
  use_default_colors();
}

// The curses attributes and colour pair of a cell attribute. Bit 7 is a bright background.
void cursesLook(std::uint8_t attr, attr_t& a, short& pair) {
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x0F;
  a = A_NORMAL;
  pair = 0;
  switch (g.colours) {
    case ColourMode::Sixteen: {
      const int f = kCursesColour[fg & 7] + (fg & 8);
      const int b = kCursesColour[bg & 7] + (bg & 8);
      const int index = b * 16 + f;
      pair = static_cast<short>(1 + index);
      if (!g.pairReady[static_cast<std::size_t>(pair)]) {
        init_pair(pair, static_cast<short>(f), static_cast<short>(b));
        g.pairReady[static_cast<std::size_t>(pair)] = true;
      }
      return;
    }
    case ColourMode::Eight: {
      const int f = kCursesColour[fg & 7];
      const int b = kCursesColour[bg & 7];
      const int index = b * 8 + f;
      if (g.pairsOnDemand) {
        // Once 63 combinations have a pair, a further one is shown in the terminal's own
        // colours (pair 0).
        short& given = g.pairOfCombination[static_cast<std::size_t>(index)];
        if (given == 0 && g.nextPair < COLOR_PAIRS) given = g.nextPair++;
        pair = given;
      } else {
        pair = static_cast<short>(1 + index);
      }
      if (pair != 0 && !g.pairReady[static_cast<std::size_t>(pair)]) {
        init_pair(pair, static_cast<short>(f), static_cast<short>(b));
        g.pairReady[static_cast<std::size_t>(pair)] = true;
      }
      if (fg & 8) a |= A_BOLD;
      return;
    }
    case ColourMode::Mono:
      if ((bg & 7) != 0) a |= A_REVERSE;
      if (fg & 8) a |= A_BOLD;
      return;
  }
}

void drawCell(int x, int y, Cell c) {
  attr_t a = A_NORMAL;
  short pair = 0;
  cursesLook(c.attr, a, pair);
  wchar_t text[2] = {static_cast<wchar_t>(cp437ToUnicode(c.ch)), L'\0'};
  cchar_t cc;
  setcchar(&cc, text, a, pair, nullptr);
  mvadd_wch(y, x, &cc);
}

void takeModes() {
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);  // the keypad in application mode, so gray + and - can be told apart
  meta(stdscr, TRUE);
  typeahead(-1);
  // Raw for certain: no signal keys, no XON/XOFF, no CR/NL changes, 8 bits.
  termios t{};
  if (::tcgetattr(STDIN_FILENO, &t) == 0) {
    t.c_iflag &= static_cast<tcflag_t>(~(IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP |
                                         BRKINT | PARMRK | INPCK));
    t.c_lflag &= static_cast<tcflag_t>(~(ISIG | ICANON | ECHO | ECHONL | IEXTEN));
    t.c_cflag |= CS8;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &t);
    g.program = t;
  }
  def_prog_mode();
}

void buildResetBytes() {
  g.resetLength = 0;
  appendReset(kMouseOff);
  for (const char* cap : {"sgr0", "cnorm", "rmkx", "rmcup"}) appendReset(tigetstr(cap));
  g.retakeLength = 0;
  for (const char* cap : {"smcup", "smkx"}) appendRetake(tigetstr(cap));
  appendRetake(kMouseOn);
}

}  // namespace

TerminalBackend::TerminalBackend() {
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO))
    dos::fatalError("This program must be run on a terminal.");
  chooseLocale();
  g.haveOriginal = ::tcgetattr(STDIN_FILENO, &g.original) == 0;

  if (!g.hooksRegistered) {
    g.hooksRegistered = true;
    dos::atProgramEnd([] { restoreTerminal(); });
    dos::setTerminalHandover([] { if (g.backend) g.backend->suspend(); },
                             [] { if (g.backend) g.backend->resume(); });
  }

  recordHandlers();
  g.screen = newterm(nullptr, stdout, stdin);
  if (g.screen == nullptr) {
    const char* term = std::getenv("TERM");
    dos::fatalError(std::string("The terminal type \"") + (term ? term : "") +
                    "\" is not known here.");
  }
  set_term(g.screen);
  g.active = true;
  buildResetBytes();
  gActive = 1;
  installHandlers();
  takeModes();

  if (LINES < kRows || COLS < kColumns) {
    const std::string msg = tooSmallMessage(COLS, LINES);
    restoreTerminal();
    dos::fatalError(msg);
  }

  chooseColours();
  g.pairReady.fill(false);
  erase();
  refresh();
  std::fflush(stdout);
  writeAll(kMouseOn, sizeof kMouseOn - 1);
  passStreamsOn();
  g.backend = this;
}

TerminalBackend::~TerminalBackend() {
  if (g.backend == this) g.backend = nullptr;
  restoreTerminal();
  if (g.screen != nullptr) {
    delscreen(g.screen);
    g.screen = nullptr;
  }
}

int TerminalBackend::width() const { return COLS; }
int TerminalBackend::height() const { return LINES; }

void TerminalBackend::checkResize() {
  if (!gResized) return;
  gResized = 0;
  if (gRetaken) {
    gRetaken = 0;
    cursorMode_ = -1;
  }
  winsize ws{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
    resize_term(ws.ws_row, ws.ws_col);
  if (LINES < kRows || COLS < kColumns) {
    tooSmall_ = true;
    showTooSmall();
    curs_set(0);
    cursorMode_ = 0;
    refresh();
    return;
  }
  tooSmall_ = false;
  redrawAll();
}

void TerminalBackend::redrawAll() {
  shownValid_ = false;
  erase();
  clearok(curscr, TRUE);
  update(wanted_);
}

void TerminalBackend::update(const ScreenBuffer& s) {
  if (&s != &wanted_) wanted_ = s;
  if (suspended_ || !g.active) return;
  checkResize();
  if (tooSmall_) return;
  for (int y = 0; y < kRows; ++y) {
    for (int x = 0; x < kColumns; ++x) {
      const Cell c = s.cell(x, y);
      if (shownValid_ && shown_.cell(x, y) == c) continue;
      drawCell(x, y, c);
    }
  }
  shown_ = s;
  shownValid_ = true;

  const bool onScreen = s.cursorX() >= 0 && s.cursorX() < kColumns && s.cursorY() >= 0 &&
                        s.cursorY() < kRows;
  int mode = 0;
  if (s.cursorVisible() && onScreen) mode = ((s.cursorShape() >> 8) & 0x1F) <= 1 ? 2 : 1;
  if (mode != cursorMode_) {
    curs_set(mode);
    cursorMode_ = mode;
  }
  if (onScreen) move(s.cursorY(), s.cursorX());
  refresh();
}

bool TerminalBackend::poll(InputEvent& ev, int waitMs) {
  if (waitMs < 0) waitMs = 0;
  const std::uint64_t deadline = dos::clock().monotonicMs() + static_cast<std::uint64_t>(waitMs);
  std::vector<InputEvent> decoded;
  for (;;) {
    if (!queue_.empty()) {
      ev = queue_.front();
      queue_.pop_front();
      shift_ = ev.shift;
      return true;
    }
    if (suspended_ || !g.active) {
      if (waitMs > 0) dos::delayMs(static_cast<std::uint32_t>(waitMs));
      return false;
    }
    if (gResized) checkResize();
    std::uint64_t now = dos::clock().monotonicMs();
    int wait = now >= deadline ? 0 : static_cast<int>(deadline - now);
    const int esc = decoder_.msUntilExpiry(now);
    if (esc >= 0 && esc < wait) wait = esc;
    pollfd p{STDIN_FILENO, POLLIN, 0};
    const int r = ::poll(&p, 1, wait);
    now = dos::clock().monotonicMs();
    decoded.clear();
    if (r > 0) {
      char buf[256];
      const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
      if (n > 0) {
        decoder_.feed(std::string_view(buf, static_cast<std::size_t>(n)), now, decoded);
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        dos::fatalError("The terminal was closed.");
      }
    }
    decoder_.expire(now, decoded);
    for (const auto& e : decoded) queue_.push_back(e);
    if (queue_.empty() && now >= deadline) {
      shift_ = 0;
      return false;
    }
  }
}

bool TerminalBackend::redrawPending() { return gResized != 0; }

int TerminalBackend::inputDescriptor() { return suspended_ || !g.active ? -1 : STDIN_FILENO; }

int TerminalBackend::msUntilInputDue() {
  if (!queue_.empty()) return 0;
  return decoder_.msUntilExpiry(dos::clock().monotonicMs());
}

void TerminalBackend::beep() {
  if (!suspended_ && g.active) ::beep();
}

void TerminalBackend::suspend() {
  if (suspended_ || !g.active) return;
  suspended_ = true;
  std::fflush(stdout);
  writeAll(kMouseOff, sizeof kMouseOff - 1);
  curs_set(1);
  cursorMode_ = -1;
  endwin();
  std::fflush(stdout);
  if (g.haveOriginal) ::tcsetattr(STDIN_FILENO, TCSANOW, &g.original);
  gActive = 0;  // nothing of ours to undo while the terminal is given away
}

void TerminalBackend::resume() {
  if (!suspended_ || !g.active) return;
  suspended_ = false;
  refresh();  // takes the program's modes and screen again
  ::tcsetattr(STDIN_FILENO, TCSANOW, &g.program);
  gActive = 1;
  std::fflush(stdout);
  writeAll(kMouseOn, sizeof kMouseOn - 1);
  decoder_.reset();
  queue_.clear();
  gResized = 1;  // the child may have left another size behind
  tooSmall_ = false;
  checkResize();
}

TerminalBackend& openTerminal() {
  if (g.backend != nullptr) return *g.backend;  // the terminal is taken once
  auto t = std::make_unique<TerminalBackend>();
  TerminalBackend& ref = *t;
  setBackend(std::move(t));
  return ref;
}

}  // namespace scr

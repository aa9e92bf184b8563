/*
 * Simulates the programming card at register level, together with the EPROM in its socket and the
 * file behind that chip. Writes set latches, and edges in them do the work: a chip-enable pulse
 * programs a cell, and switching the supply loads or saves the file. Time is counted in status
 * reads, which drive the timebase that pulse widths are measured in. The file is read again at the
 * first access after endOfAccess and when the supply comes on, so a chip file exchanged meanwhile
 * is noticed. Faults set by the user of the class bend these results.
 */
#include "sim/card/mps1_card.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/dos/attributes.h"
#include "platform/dos/temporary_files.h"

namespace simcard {

namespace {

// Registers.
constexpr unsigned kControlA = 1;
constexpr unsigned kStatus = 2;
constexpr unsigned kDataIn = 3;
constexpr unsigned kDataOut = 4;
constexpr unsigned kAddressLow = 5;
constexpr unsigned kAddressHigh = 6;
constexpr unsigned kControlB = 7;

// Control A.
constexpr std::uint8_t kSwitchOeVpp = 0x01;
constexpr std::uint8_t kSwitchPin1 = 0x04;
constexpr std::uint8_t kLevel12 = 0x08;
constexpr std::uint8_t kOutputEnableHigh = 0x40;
// Set means off, so a cleared control A has the supply on.
constexpr std::uint8_t kSupplyOff = 0x80;

// Control B.
constexpr std::uint8_t kChipEnableHigh = 0x01;
// The loop bits come back in the status register: loop 1 as 80h, loop 7 as 40h, and loop 5 as 20h
// and also, inverted and delayed, as 10h.
constexpr std::uint8_t kLoop1 = 0x02;
constexpr std::uint8_t kReleased = 0x10;
constexpr std::uint8_t kLoop5 = 0x20;
constexpr std::uint8_t kLoop7 = 0x80;

}  // namespace

// The sizes must be powers of two, because chipAddress uses size - 1 as a mask.
std::size_t chipSize(Chip chip) {
  switch (chip) {
    case Chip::C27C256: return 0x8000;
    case Chip::C27C512: return 0x10000;
    case Chip::None: break;
  }
  return 0;
}

Mps1Card::Mps1Card() = default;

Mps1Card::~Mps1Card() { save(); }

void Mps1Card::record(bool write, unsigned reg, std::uint8_t value) {
  if (logging_) log_.push_back(Access{write, static_cast<std::uint8_t>(reg), value, periods_});
}

std::uint8_t Mps1Card::in(unsigned reg) {
  if (runEnded_) startOfRun();
  // A status read can complete a period, so the log takes the count from before the read.
  const std::uint64_t before = periods_;
  std::uint8_t value = 0xFF;
  if (!faults_.cardMissing) {
    if (reg == kStatus) value = readStatus();
    else if (reg == kDataIn) value = readData();
  }
  if (logging_) log_.push_back(Access{false, static_cast<std::uint8_t>(reg), value, before});
  return value;
}

void Mps1Card::out(unsigned reg, std::uint8_t value) {
  if (runEnded_) startOfRun();
  record(true, reg, value);
  // A missing card still has the access logged, but no latch changes.
  if (faults_.cardMissing) return;
  switch (reg) {
    case kControlA: {
      // Taken before the latch is overwritten, since supplyChanged acts only on a change.
      const bool wasOff = (controlA_ & kSupplyOff) != 0;
      controlA_ = value;
      supplyChanged(wasOff, (controlA_ & kSupplyOff) != 0);
      break;
    }
    case kDataOut:
      dataOut_ = value;
      break;
    case kAddressLow:
      addressLow_ = value;
      break;
    case kAddressHigh:
      addressHigh_ = value;
      break;
    case kControlB: {
      const bool wasLow = !(controlB_ & kChipEnableHigh);
      if ((controlB_ ^ value) & kLoop5) {
        // bit4 works from the old latch and the old change time, so it must be asked before either
        // is replaced.
        bit4Before_ = bit4();
        loopChangedAt_ = statusReads_;
      }
      controlB_ = value;
      // Runs after the latch is set: canProgram judges the pulse by the new value of control B.
      chipEnableChanged(wasLow, !(controlB_ & kChipEnableHigh));
      break;
    }
    default:
      break;
  }
}

// After a change of loop 5 the old level is shown for settleReads_ status reads. With 3 and a
// change at read count 10, counts 10, 11 and 12 show the old level and 13 the new one.
bool Mps1Card::bit4() const {
  if (statusReads_ - loopChangedAt_ >= settleReads_) return !(controlB_ & kLoop5);
  return bit4Before_;
}

std::uint8_t Mps1Card::readStatus() {
  // A negative timebaseStuck means the timebase runs; 0 holds it low and other values hold it
  // high.
  const bool tb = faults_.timebaseStuck < 0 ? level_ : faults_.timebaseStuck != 0;
  std::uint8_t s = 0;
  s |= addressLow_ & 0x01;
  s |= tb ? 0x02 : 0;
  s |= (controlA_ & kLevel12) ? 0x04 : 0;
  s |= (addressHigh_ & 0x04) ? 0x08 : 0;
  s |= bit4() ? 0x10 : 0;
  s |= (faults_.moduleMissing || (controlB_ & kLoop5)) ? 0x20 : 0;
  s |= (controlB_ & kLoop7) ? 0x40 : 0;
  s |= (faults_.moduleMissing || (controlB_ & kLoop1)) ? 0x80 : 0;
  // Applied last, so a stuck bit overrides whatever was worked out above: 35h with mask 30h and
  // value 10h reads 15h.
  s = static_cast<std::uint8_t>((s & ~faults_.statusStuckMask) |
                                (faults_.statusStuckValue & faults_.statusStuckMask));

  ++statusReads_;
  // The level flips every halfPeriod_ status reads and a period counts at the rising edge, so a
  // halfPeriod_ of 4 makes a period of 8 reads. While the timebase is stuck periods_ stands still.
  if (faults_.timebaseStuck < 0 && ++phaseReads_ >= halfPeriod_) {
    phaseReads_ = 0;
    level_ = !level_;
    if (level_) {
      ++periods_;
      keepPace();
    }
  }
  return s;
}

// Holds the simulated periods to real time when realPeriod_ is positive; otherwise the card runs
// as fast as it is read. Due times are reckoned from paceStart_, not from the last sleep, so
// sleeping too long once is made up later.
void Mps1Card::keepPace() {
  if (realPeriod_.count() <= 0) return;
  using namespace std::chrono;
  const auto now = steady_clock::now();
  ++pacePeriods_;
  const auto due = paceStart_ + realPeriod_ * static_cast<std::int64_t>(pacePeriods_);
  if (paceStart_ == steady_clock::time_point{} || now > due + milliseconds(20)) {
    // The first period, or the card was left alone (or cannot keep up): time starts afresh.
    paceStart_ = now;
    pacePeriods_ = 0;
    return;
  }
  // Sleeps only in slices worth a system call.
  if (due > now + milliseconds(1)) std::this_thread::sleep_for(due - now);
}

std::uint32_t Mps1Card::chipAddress() const {
  const std::uint32_t lines = (static_cast<std::uint32_t>(addressHigh_) << 8) | addressLow_;
  const std::size_t size = chipSize(chip_);
  // Address lines beyond the chip are ignored: 8123h reaches cell 0123h of a 27C256.
  return size ? lines & static_cast<std::uint32_t>(size - 1) : 0;
}

// Stuck bits alter only what is read; cells_ and the saved file keep the programmed value.
std::uint8_t Mps1Card::cell(std::uint32_t address) const {
  std::uint8_t c = cells_[address];
  const auto stuck = faults_.stuckBits.find(address);
  if (stuck != faults_.stuckBits.end()) {
    const auto [mask, value] = stuck->second;
    c = static_cast<std::uint8_t>((c & ~mask) | (value & mask));
  }
  return c;
}

std::uint8_t Mps1Card::readData() const {
  // Until the data lines are released the card reads back its own output latch, with or without a
  // module or supply.
  if (!(controlB_ & kReleased)) {
    return static_cast<std::uint8_t>((dataOut_ & ~faults_.loopbackStuckMask) |
                                     (faults_.loopbackStuckValue & faults_.loopbackStuckMask));
  }
  if (faults_.moduleMissing) return 0xFF;
  if (controlA_ & kSupplyOff) return 0x00;
  const bool oeLow = !(controlA_ & kOutputEnableHigh);
  const bool ceLow = !(controlB_ & kChipEnableHigh);
  bool shown = false;
  // The two chips differ: the 27C256 also shows data with chip enable high when pin 1 is switched,
  // while the 27C512 shows none while its OE/VPP pin is switched.
  if (chip_ == Chip::C27C256) shown = oeLow && (ceLow || (controlA_ & kSwitchPin1));
  if (chip_ == Chip::C27C512) shown = oeLow && ceLow && !(controlA_ & kSwitchOeVpp);
  return shown ? cell(chipAddress()) : 0xFF;
}

// Programming needs the supply on and the card driving the data lines. The 27C256 takes its
// programming voltage on pin 1 and needs output enable high; the 27C512 takes it on the OE pin.
bool Mps1Card::canProgram() const {
  if (faults_.moduleMissing || chip_ == Chip::None) return false;
  if ((controlA_ & kSupplyOff) || (controlB_ & kReleased)) return false;
  if (chip_ == Chip::C27C256) return (controlA_ & kSwitchPin1) && (controlA_ & kOutputEnableHigh);
  return (controlA_ & kSwitchOeVpp) != 0;
}

// A pulse runs from the falling to the rising edge of chip enable and counts only if canProgram
// holds at both. Address and data are those present at the rising edge, and the width is the
// number of timebase periods passed.
void Mps1Card::chipEnableChanged(bool wasLow, bool isLow) {
  if (!wasLow && isLow) {
    pulseValid_ = canProgram();
    pulseStart_ = periods_;
    return;
  }
  if (!(wasLow && !isLow)) return;
  const bool valid = pulseValid_ && canProgram();
  pulseValid_ = false;
  if (!valid) return;
  const std::uint32_t address = chipAddress();
  pulses_.push_back(Pulse{address, dataOut_, periods_ - pulseStart_, controlA_});
  // Counted before the faults are looked at, so failed attempts count too. With pulsesNeeded 3 the
  // first two pulses leave the cell alone and the third programs it.
  const unsigned count = ++pulseCounts_[address];
  if (faults_.neverPrograms.count(address)) return;
  const auto needed = faults_.pulsesNeeded.find(address);
  if (needed != faults_.pulsesNeeded.end() && count < needed->second) return;
  // Programming can only turn ones into zeros: 5Ah programmed with F0h becomes 50h.
  std::uint8_t after = cells_[address] & dataOut_;
  const auto disturbed = faults_.disturbedAt.find(address);
  // Extra bits are cleared on exactly the given pulse, not on later ones.
  if (disturbed != faults_.disturbedAt.end() && disturbed->second.first == count) {
    after = static_cast<std::uint8_t>(after & ~disturbed->second.second);
  }
  if (after != cells_[address] && writeProtected_) {
    problem_ = readOnlyProblem();
    saveFailure_ = problem_;
    return;
  }
  if (after != cells_[address]) {
    cells_[address] = after;
    dirty_ = true;
  }
}

unsigned Mps1Card::pulsesAt(std::uint32_t address) const {
  const auto it = pulseCounts_.find(address);
  return it == pulseCounts_.end() ? 0 : it->second;
}

void Mps1Card::insert(Chip chip, std::vector<std::uint8_t> contents) {
  chip_ = chip;
  // Short contents are filled up with FFh, the unprogrammed state, and long ones are cut. As path_
  // ends up empty, save has nothing to write and the contents live only in memory.
  contents.resize(chipSize(chip), 0xFF);
  cells_ = std::move(contents);
  dirty_ = false;
  writeProtected_ = false;
  attached_.clear();
  path_.clear();
  knownRead_ = false;
  known_.clear();
}

void Mps1Card::insertBlank(Chip chip) { insert(chip, {}); }

void Mps1Card::remove() {
  // Must come first, because save needs the cells and the path that are cleared below.
  save();
  chip_ = Chip::None;
  cells_.clear();
  dirty_ = false;
  writeProtected_ = false;
  attached_.clear();
  path_.clear();
  knownRead_ = false;
  known_.clear();
}

namespace {

// The file a path names, through symbolic links; the path itself when it names nothing.
std::string resolved(const std::string& path) {
  // save renames a new file over this path; given the link itself, the rename would replace the
  // link and leave its target unchanged.
  std::error_code ec;
  const std::filesystem::path target = std::filesystem::canonical(path, ec);
  return ec ? path : target.string();
}

}  // namespace

bool Mps1Card::attachFile(const std::string& path) {
  // Saves the previous chip and clears attached_, so the new path can only be set afterwards. The
  // path stays attached even if the file cannot be used, and a later run takes the file once it
  // has changed.
  remove();
  problem_.clear();
  attached_ = path;
  take(readAttached());
  return chip_ != Chip::None;
}

Mps1Card::FileRead Mps1Card::readAttached() const {
  FileRead file;
  file.path = resolved(attached_);
  std::ifstream f(file.path, std::ios::binary);
  if (!f) {
    file.problem = "cannot open " + attached_ + ": " + std::strerror(errno);
    return file;
  }
  // One byte more than the largest chip tells a file too long for any.
  file.bytes.resize(chipSize(Chip::C27C512) + 1);
  f.read(reinterpret_cast<char*>(file.bytes.data()), static_cast<std::streamsize>(file.bytes.size()));
  file.bytes.resize(static_cast<std::size_t>(f.gcount()));
  // A file shorter than the buffer sets the end and fail states, so only bad() tells a real read
  // error.
  if (f.bad()) {
    file.bytes.clear();
    file.problem = "cannot read " + attached_;
    return file;
  }
  file.read = true;
  struct stat st {};
  file.readOnly = ::stat(file.path.c_str(), &st) == 0 && dos::isReadOnlyMode(st.st_mode);
  return file;
}

void Mps1Card::take(FileRead file) {
  path_ = std::move(file.path);
  knownRead_ = file.read;
  // Copied before the bytes are moved into cells_. It is kept for a rejected file too, so that
  // fileReplaced can tell when another one has come.
  known_ = file.bytes;
  writeProtected_ = file.readOnly;
  chip_ = Chip::None;
  cells_.clear();
  dirty_ = false;
  if (!file.read) {
    problem_ = file.problem;
    return;
  }
  Chip chip = Chip::None;
  if (file.bytes.size() == chipSize(Chip::C27C256)) chip = Chip::C27C256;
  if (file.bytes.size() == chipSize(Chip::C27C512)) chip = Chip::C27C512;
  if (chip == Chip::None) {
    const bool tooLong = file.bytes.size() > chipSize(Chip::C27C512);
    problem_ = attached_ + " holds " + (tooLong ? "more than 65536" : std::to_string(file.bytes.size())) +
               " bytes; an EPROM image has 32768 (27C256) or 65536 (27C512)";
    return;
  }
  chip_ = chip;
  cells_ = std::move(file.bytes);
  problem_.clear();
}

// Compares with the contents last seen in the file, not with cells_, so unsaved programming is not
// mistaken for another chip. The caller gets the fresh read in now.
bool Mps1Card::fileReplaced(FileRead& now) const {
  now = readAttached();
  return now.path != path_ || now.read != knownRead_ || now.bytes != known_;
}

void Mps1Card::startOfRun() {
  runEnded_ = false;
  if (attached_.empty()) return;
  FileRead now;
  const bool replaced = fileReplaced(now);
  // Refreshed even when the contents are the same, since the permissions may have changed alone.
  writeProtected_ = now.readOnly;
  if (replaced) take(std::move(now));
}

void Mps1Card::supplyChanged(bool wasOff, bool isOff) {
  if (attached_.empty() || wasOff == isOff) return;
  if (isOff) {
    save();
    return;
  }
  // Contents that could not be saved stay in the socket unless another chip went in.
  FileRead now;
  const bool replaced = fileReplaced(now);
  writeProtected_ = now.readOnly;
  // A replaced file wins over unsaved cells; with the file unchanged, dirty cells stay and the
  // next save tries again.
  if (replaced || !dirty_) take(std::move(now));
}

void Mps1Card::endOfAccess() {
  save();
  runEnded_ = true;
}

std::string Mps1Card::takeSaveFailure() {
  std::string failure;
  // The swap empties the stored text, so a failure is reported once.
  failure.swap(saveFailure_);
  return failure;
}

std::string Mps1Card::readOnlyProblem() const { return path_ + " is read-only"; }

bool Mps1Card::save() {
  // Having nothing to save counts as success.
  if (!dirty_ || path_.empty()) return true;
  struct stat st {};
  const bool exists = ::stat(path_.c_str(), &st) == 0;
  // Renaming over a read-only file would replace it: it is not written at all.
  if (exists && dos::isReadOnlyMode(st.st_mode)) {
    problem_ = readOnlyProblem();
    saveFailure_ = problem_;
    return false;
  }
  // The temporary file is marked from its creation to its rename or removal: a signal that
  // ends the program meanwhile removes it, and the chip file stays as it was.
  std::string temp = path_ + ".XXXXXX";
  dos::TemporaryFileMark mark;
  int fd;
  {
    // A signal between creating the file and marking it would otherwise leave the file behind.
    const dos::EndingSignalsHeld held;
    // The name lies beside the chip file because a rename cannot cross file systems.
    fd = ::mkstemp(temp.data());
    if (fd >= 0) mark.mark(temp);
  }
  if (fd < 0) {
    problem_ = "cannot create a temporary file beside " + path_ + ": " + std::strerror(errno);
    saveFailure_ = problem_;
    return false;
  }
  // The new file keeps the old one's permissions.
  if (exists) ::fchmod(fd, st.st_mode & 07777);
  bool ok = true;
  std::size_t done = 0;
  // A write may take only part of the data, so the loop goes on from done; an interrupted call is
  // repeated.
  while (ok && done < cells_.size()) {
    const ssize_t n = ::write(fd, cells_.data() + done, cells_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += static_cast<std::size_t>(n);
  }
  if (!ok) problem_ = "cannot write " + temp + ": " + std::strerror(errno);
  // The data must reach the disk before the rename, or a crash could leave the chip file's name on
  // incomplete contents.
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    problem_ = "cannot write " + temp + ": " + std::strerror(errno);
  }
  // The descriptor is closed after a failure too, but the message of the first error is kept.
  if (::close(fd) != 0 && ok) {
    ok = false;
    problem_ = "cannot write " + temp + ": " + std::strerror(errno);
  }
  if (ok && std::rename(temp.c_str(), path_.c_str()) != 0) {
    ok = false;
    problem_ = "cannot replace " + path_ + ": " + std::strerror(errno);
  }
  if (!ok) {
    ::unlink(temp.c_str());
    saveFailure_ = problem_;
    return false;
  }
  dirty_ = false;
  knownRead_ = true;
  // Without this the next fileReplaced would take the card's own save for another chip.
  known_ = cells_;
  return true;
}

}  // namespace simcard

// A simulated MPS1 EPROM programmer card with its socket module and an EPROM (27C256 or 27C512)
// in the socket.
//
// The card is seen through its eight registers (offsets 0 to 7 from the card's base address):
//   1 control A (out): bit 0..2 programming-voltage switches (bit 0 to the 27C512's OE/Vpp pin,
//     bit 2 to pin 1, the 27C256's Vpp), bit 3 12.5 V level, bit 4 raised supply, bit 5 21 V
//     level, bit 6 output-enable line (0 = low), bit 7 socket supply off
//   2 status (in): bit 1 the timebase, a square wave; bit 0 echoes address low bit 0, bit 2
//     control A bit 3, bit 3 address high bit 2, bit 4 the inverse of control B bit 5 after a
//     settling time, bit 5 control B bit 5 through the socket module, bit 6 control B bit 7,
//     bit 7 control B bit 1 through the socket module
//   3 data in (in): the data lines
//   4 data out (out): the byte the card drives onto the data lines
//   5 address low, 6 address high (out): the socket's address lines
//   7 control B (out): bit 0 chip-enable line (0 = low), bit 1 loop line to the module, bit 4
//     1 = data lines left to the EPROM, bit 5 and bit 7 loop lines
// Offset 0 is not used: it reads FFh and ignores writes.
//
// Time on the card is its timebase: it advances by one read of the status register, and the
// level changes every readsPerHalfPeriod reads. Everything is deterministic.
//
// The EPROM only ever clears bits: a programming pulse ANDs the driven byte into the cell. A
// 27C256 programs on a low pulse of the chip-enable line while its Vpp pin (switch 2) is raised,
// the output-enable line is high and the card drives the data lines; it shows its cells while
// the output-enable line is low and the chip-enable line is low (read) or its Vpp is raised
// (program verify). A 27C512 programs on a low pulse of the chip-enable line while its OE/Vpp
// pin (switch 0) is raised and the card drives the data lines; it shows its cells while both
// lines are low and its OE/Vpp pin is not raised. With the data lines left to the socket and no
// cell shown they read FFh with the socket supply on and 00h with it off.
//
// The EPROM's contents can live in a file (its bytes, 32,768 for a 27C256 or 65,536 for a
// 27C512): the file is the chip in the socket. The card reads it when it powers the socket
// (control A bit 7 going to 0), and again at the start of a run of accesses when the file no
// longer holds what the card last read or wrote (the operator swapped the chip while the
// program waited for a key). save() writes changed contents back through a temporary file in
// the same directory; endOfAccess() does so at the end of each run of accesses. A file that is
// read-only (its mode bits, also for root) is a chip that cannot be written: pulses reach it
// and change nothing, the failure is told as a failed save, and the file is never replaced.
//
// The timebase normally advances with the reads of the status register alone. With a real-time
// period set, the card also keeps it in step with the clock: a card that takes its time.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace simcard {

enum class Chip { None, C27C256, C27C512 };

// Bytes of a chip: 32,768, 65,536, or 0 for none.
std::size_t chipSize(Chip chip);

// One register access.
struct Access {
  bool write = false;
  std::uint8_t reg = 0;          // 0..7
  std::uint8_t value = 0;        // written, or read
  std::uint64_t period = 0;      // timebase periods (rising edges) before the access
};

// One programming pulse that reached the EPROM (whether or not the cell took the data).
struct Pulse {
  std::uint32_t address = 0;     // the chip's address
  std::uint8_t data = 0;         // the byte driven
  std::uint64_t width = 0;       // timebase periods between the falling and the rising edge
  std::uint8_t controlA = 0;     // control A during the pulse: switches, levels, supply
};

struct Faults {
  bool cardMissing = false;    // no card at the address: every register reads FFh
  bool moduleMissing = false;  // socket module unplugged: no socket, status bits 5 and 7 read 1
  int timebaseStuck = -1;      // -1: the timebase runs; 0 or 1: it stays at that level
  std::uint8_t statusStuckMask = 0;   // status bits that read statusStuckValue
  std::uint8_t statusStuckValue = 0;
  std::uint8_t loopbackStuckMask = 0;  // data-in bits that read loopbackStuckValue while the
  std::uint8_t loopbackStuckValue = 0; // card drives the data lines
  // EPROM cells with bits that always read a fixed value: address -> (mask, value).
  std::map<std::uint32_t, std::pair<std::uint8_t, std::uint8_t>> stuckBits;
  std::set<std::uint32_t> neverPrograms;  // cells that ignore every pulse
  // Cells that take their data only at the n-th pulse (counted over the card's life); others
  // take it at the first.
  std::map<std::uint32_t, unsigned> pulsesNeeded;
  // Cells that a later pulse disturbs: address -> (n, bits): the n-th pulse also clears these
  // bits, whatever the data.
  std::map<std::uint32_t, std::pair<unsigned, std::uint8_t>> disturbedAt;
};

class Mps1Card {
 public:
  Mps1Card();
  ~Mps1Card();  // saves unsaved contents into the file
  Mps1Card(const Mps1Card&) = delete;
  Mps1Card& operator=(const Mps1Card&) = delete;

  // The card's registers.
  std::uint8_t in(unsigned reg);
  void out(unsigned reg, std::uint8_t value);

  Faults& faults() { return faults_; }
  void setReadsPerHalfPeriod(unsigned reads) { halfPeriod_ = reads ? reads : 1; }
  void setSettleReads(unsigned reads) { settleReads_ = reads; }

  // The socket. insert() takes the contents (padded with FFh or cut to the chip's size).
  void insert(Chip chip, std::vector<std::uint8_t> contents);
  void insertBlank(Chip chip);
  void remove();
  Chip chip() const { return chip_; }
  const std::vector<std::uint8_t>& contents() const { return cells_; }

  // Puts the EPROM kept in `path` into the socket (a symbolic link names the file it points
  // to). A missing file, or one that is neither 32,768 nor 65,536 bytes long, leaves the socket
  // empty, the file untouched and the reason in problem(). Later changes go back into the same
  // file by save(); the file is read again as the header says.
  bool attachFile(const std::string& path);
  // Writes changed contents back into the attached file (temporary file, then rename). False
  // when that failed, also when the file is read-only; the file is then as it was, problem()
  // says why, and the contents stay changed in the socket for the next save.
  bool save();
  // A run of accesses has ended (the driver returned to its caller): saves. The next access
  // first reads the file again when it was replaced meanwhile.
  void endOfAccess();
  const std::string& problem() const { return problem_; }
  // The reason of the last failed save (or of a pulse refused by a read-only file) since the
  // last call, then empty.
  std::string takeSaveFailure();
  bool dirty() const { return dirty_; }
  // The attached file was read-only when the card last read it: its chip takes no data.
  bool writeProtected() const { return writeProtected_; }

  // The timebase in real time: each period lasts at least `period` (zero: as fast as the
  // status register is read).
  void setRealTimePeriod(std::chrono::microseconds period) { realPeriod_ = period; }

  // Register traffic (kept only while logging is on; off at first).
  void setLogging(bool on) { logging_ = on; }
  const std::vector<Access>& log() const { return log_; }
  void clearLog() { log_.clear(); }

  // Programming pulses (always kept).
  const std::vector<Pulse>& pulses() const { return pulses_; }
  unsigned pulsesAt(std::uint32_t address) const;
  void clearPulses() {
    pulses_.clear();
    pulseCounts_.clear();
  }

  std::uint64_t periods() const { return periods_; }

  // The registers as last written.
  std::uint8_t controlA() const { return controlA_; }
  std::uint8_t controlB() const { return controlB_; }
  std::uint8_t addressLow() const { return addressLow_; }
  std::uint8_t addressHigh() const { return addressHigh_; }
  std::uint8_t dataOut() const { return dataOut_; }

 private:
  // A read of the attached file: the file it named, whether it could be read, its bytes,
  // whether it is read-only.
  struct FileRead {
    std::string path;
    bool read = false;
    std::vector<std::uint8_t> bytes;
    std::string problem;
    bool readOnly = false;
  };

  std::uint8_t readStatus();
  std::uint8_t readData() const;
  std::uint8_t cell(std::uint32_t address) const;
  std::uint32_t chipAddress() const;
  bool bit4() const;
  bool canProgram() const;
  void chipEnableChanged(bool wasLow, bool isLow);
  void record(bool write, unsigned reg, std::uint8_t value);
  void startOfRun();
  void supplyChanged(bool wasOff, bool isOff);
  // Whether the attached file no longer holds what the card last read or wrote; `now` gets
  // what it holds.
  bool fileReplaced(FileRead& now) const;
  void keepPace();
  // The reason a read-only file is not written.
  std::string readOnlyProblem() const;

  Faults faults_;
  std::uint8_t controlA_ = 0;
  std::uint8_t controlB_ = 0;
  std::uint8_t addressLow_ = 0;
  std::uint8_t addressHigh_ = 0;
  std::uint8_t dataOut_ = 0;

  // Timebase.
  unsigned halfPeriod_ = 2;
  unsigned phaseReads_ = 0;
  bool level_ = false;
  std::uint64_t statusReads_ = 0;
  std::uint64_t periods_ = 0;

  // Status bit 4 settling.
  unsigned settleReads_ = 1000;
  std::uint64_t loopChangedAt_ = 0;
  bool bit4Before_ = true;

  // A pulse under way.
  bool pulseValid_ = false;
  std::uint64_t pulseStart_ = 0;

  Chip chip_ = Chip::None;
  std::vector<std::uint8_t> cells_;
  std::map<std::uint32_t, unsigned> pulseCounts_;
  std::vector<Pulse> pulses_;

  // The attached file: as given, the file it named when last read, and the bytes it held
  // when last read or written (knownRead_: it could be read at all).
  FileRead readAttached() const;
  void take(FileRead file);
  std::string attached_;
  std::string path_;
  bool knownRead_ = false;
  std::vector<std::uint8_t> known_;
  std::string problem_;
  std::string saveFailure_;
  bool dirty_ = false;
  bool writeProtected_ = false;
  bool runEnded_ = true;

  // Real-time pacing of the timebase.
  std::chrono::microseconds realPeriod_{0};
  std::chrono::steady_clock::time_point paceStart_{};
  std::uint64_t pacePeriods_ = 0;

  bool logging_ = false;
  std::vector<Access> log_;
};

}  // namespace simcard

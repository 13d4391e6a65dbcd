// The virtual cable: a file that joins the program to a virtual calculator in
// another process, each end signalling through one byte of it. The format, in
// full, so that either end can be written from it:
//
// - A regular file of exactly 64 bytes, used through mmap(MAP_SHARED).
// - Bytes 0-7: the ASCII magic "VLPT0001".
// - Byte 8: the last value the PC wrote to its data register (low byte); 3
//   when created. Byte 9: the lines the calculator holds low, bit 0 line A
//   (status bit 0x10), bit 1 line B (status bit 0x20); 0 when created.
//   Bytes 10-11: zero, reserved.
// - Bytes 12-15: the transfer counter, one aligned 32-bit word in the
//   machine's own byte order, read and written as a sequentially consistent
//   atomic; 0 when created. The calculator adds 1 to it (wrapping) at the
//   start of each transfer it sends, before it takes a line for the first
//   bit, and the PC only reads it: a change while the PC receives a transfer
//   means the calculator gave that one up and started another, whose bits are
//   not to be taken for the rest of the first. A calculator that never
//   changes it leaves it 0, and the PC then tells transfers apart by the
//   lines alone. It is outside the line word: changing it wakes no one.
// - Bytes 16-23: the ends' running words (below). Bytes 24-27: the PC's
//   processor word (below). Bytes 28-63: zero, reserved.
// - Line A is high unless byte 9 bit 0 is set or byte 8 has bit 0x02 clear;
//   line B is high unless byte 9 bit 1 is set or byte 8 has bit 0x01 clear.
// - A 16-bit read of the status register gives 0xFFCF, with 0x10 set while
//   line A is high and 0x20 while line B is high (an idle cable reads 0xFFFF);
//   a read of the data register gives byte 8.
// - Bytes 8 and 9 are read and written as single-byte, sequentially
//   consistent atomic accesses. Each end writes only its own byte.
// - Waking the other end: bytes 8-11 are one aligned 32-bit word, the line
//   word. An end that waits for the other may block with FUTEX_WAIT (not
//   private: the ends are different processes) on the line word; an end that
//   changes its byte then calls FUTEX_WAKE on the line word for all waiters.
//   The bytes keep their meaning; the futex only adds a wake-up. A waiter
//   never blocks for long without looking again, so an end that does not
//   wake is only slower.
// - Running words, so that an end spins only while the other is on a
//   processor: bytes 16-19 are the PC's, bytes 20-23 the calculator's, each
//   an aligned 32-bit word in the machine's byte order, read and written
//   atomically, each written only by its own end. While an end runs its side
//   of the handshake it keeps its word at the time of CLOCK_MONOTONIC in
//   microseconds, modulo 2^32 (1 where that is 0), refreshed at least every
//   few microseconds; before it sleeps on the futex, and when it detaches, it
//   writes 0. An end waiting for the other looks again at once only while the
//   other's word is under kRunningFresh old (and for a moment after waking
//   it); otherwise it sleeps on the futex at once. A word that stopped
//   changing (an end held up, killed, or busy elsewhere) soon reads stale,
//   and 0, as in a file made before these words were used or from an end that
//   never writes them, reads as asleep: the other end then only sleeps more.
// - The PC's processor word, so that the two ends can keep to different
//   processors: bytes 24-27, an aligned 32-bit word in the machine's byte
//   order written only by the PC, read and written atomically. Whenever the
//   PC's end writes its running word it keeps this one at the number of the
//   processor it runs on, plus 1; 0 (unknown) when created. Two ends on one
//   processor hand it over at every step of the handshake, a task switch
//   each; a calculator may move off the PC's processor on seeing it there.
// - Each end claims its own byte for as long as it is attached: an open file
//   description lock (F_OFD_SETLK, write lock) on byte 8 for the PC, on byte
//   9 for the calculator. A second PC or calculator is refused while the
//   first holds its claim; the kernel drops a claim when its holder ends, even
//   by SIGKILL. On attaching, the PC sets byte 8 to 3 and the calculator byte
//   9 to 0, so nothing that a killed predecessor held stays held.
// - Who may use it: a new file is made 0600, for its maker alone. A file
//   that another user owns, or that its group or others may write, is
//   refused ("<path> belongs to another user" / "<path> may be written by
//   others (mode 0666)") unless the cable is shared on purpose (the
//   programs' --shared-cable): anyone who may open it can watch the
//   handshake, take either end's byte, or lock both ends out with a lock of
//   their own.
// - Either end may create the file, and no one may ever see it half written:
//   the 64 bytes go to a temporary file in the same folder, which is then
//   published under the name without replacing an existing file (link(2) and
//   unlink the temporary name, or renameat2 with RENAME_NOREPLACE). When the
//   name exists already, that file is used. A file of the wrong size or magic
//   is refused ("<path> is not a virtual cable file") and left unchanged.
// - Someone may still shrink the file while it is mapped. That no longer
//   kills this process: from then on the cable reads idle and Lost() is true.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "link/virtual/VirtualCableGuard.h"
#include "protocol/Lines.h"

namespace lumigrab {

inline constexpr size_t kCableFileSize = 64;
inline constexpr char kCableMagic[] = "VLPT0001";  // the first 8 bytes, without the NUL
inline constexpr size_t kCableDataOffset = 8;
inline constexpr size_t kCableHeldOffset = 9;
inline constexpr size_t kCableWordOffset = 8;  // the line word, bytes 8-11
inline constexpr size_t kCableTransferOffset = 12;  // the transfer counter, bytes 12-15
inline constexpr uint8_t kCableIdleData = 3;
inline constexpr size_t kCablePcRunningOffset = 16;          // bytes 16-19
inline constexpr size_t kCableCalculatorRunningOffset = 20;  // bytes 20-23
inline constexpr size_t kCablePcProcessorOffset = 24;        // bytes 24-27
// A running word younger than this says its end is on a processor.
inline constexpr std::chrono::microseconds kRunningFresh{5};

// Whether a cable may be one that another user owns or may write: only
// when the user says it is shared on purpose.
enum class CableSharing { kOwnOnly, kShared };

// Which end of the cable a process attaches as. An onlooker claims nothing
// and changes nothing on opening (for checking a cable from outside).
enum class CableEnd { kPc, kCalculator, kOnlooker };

// The bytes 8-11 as read at one moment: what an end saw, and what it waits
// to see change.
struct CableWord {
  uint8_t pcData = kCableIdleData;
  uint8_t held = 0;
  uint32_t raw = 0;  // the whole word, as the futex compares it
  LineLevels Lines() const;
};

class VirtualCable {
 public:
  // Maps the cable file at path, first creating it when there is none, and
  // claims the end's byte. Gives nullptr with error set when the file cannot
  // be had, is no cable file, is another user's or writable by others while
  // not shared, or the end is taken; a file that is no cable file is left
  // exactly as it was.
  static std::unique_ptr<VirtualCable> Open(const std::string& path, CableEnd end,
                                            std::string& error,
                                            CableSharing sharing = CableSharing::kOwnOnly);
  ~VirtualCable();
  VirtualCable(const VirtualCable&) = delete;
  VirtualCable& operator=(const VirtualCable&) = delete;

  // Each is one sequentially consistent single-byte access to the file; the
  // setters wake an end waiting on the line word.
  uint8_t PcData() const;
  void SetPcData(uint8_t value);
  uint8_t CalculatorHeld() const;
  void SetCalculatorHeld(uint8_t lines);
  CableWord Word() const;
  // The transfer counter (bytes 12-15): which transfer the calculator is in.
  uint32_t Transfer() const;
  // The calculator's end, as a transfer starts: adds 1 to the counter.
  void StartTransfer();

  // Blocks until the line word differs from seen, at most for timeout; may
  // return early (a signal, a spurious wake-up), so callers look again. The
  // end's running word reads asleep (0) from then on, until SayRunning.
  void WaitForChange(const CableWord& seen, std::chrono::nanoseconds timeout) const;

  // The end's running word: SayRunning sets it to now (written only when it
  // moved on a microsecond, so looking often costs the other end nothing),
  // and the PC's end its processor word too (written only when it changed);
  // OtherRunning tells whether the other end's word is fresh at now. An
  // onlooker has no word: it never says, and sees neither end running.
  void SayRunning(std::chrono::steady_clock::time_point now) const;
  bool OtherRunning(std::chrono::steady_clock::time_point now) const;
  // The processor the PC's end last said it runs on; -1 when unknown.
  int PcProcessor() const;
  CableEnd End() const { return end_; }
  // How many of this end's changes so far woke a sleeping end: the other end
  // (or an onlooker) then is, or soon will be, on its way to a processor.
  uint64_t Wakings() const { return wakings_; }

  // A line is high unless the calculator holds it or the PC's data byte pulls it
  // low (bit 0x02 clear for line A, bit 0x01 clear for line B).
  LineLevels Lines() const;
  // What a 16-bit read of the status register gives: 0xFFCF with 0x10 for
  // line A high and 0x20 for line B high, so an idle cable reads 0xFFFF.
  uint16_t StatusWord() const;

  // True once the file was found shrunk under the mapping; the cable then
  // reads idle and writes go nowhere.
  bool Lost() const { return guard_->Lost(); }
  // "the virtual cable FILE was truncated".
  std::string LostText() const;

  const std::string& Path() const { return path_; }
  // Whether the other end (the calculator for the PC, the PC for the
  // calculator) holds its claim on the file now: false once it has ended,
  // however it ended. An onlooker asks about the PC.
  bool OtherEndAttached() const;
  // True when opening as the calculator let go of lines someone had left held.
  bool LetGoOfHeldLines() const { return letGoOfHeldLines_; }

 private:
  VirtualCable(std::string path, uint8_t* bytes, int fd, CableEnd end);
  void Store(size_t offset, uint8_t value, uint8_t idle);
  void Wake();
  // One of the file's aligned 32-bit words, shared with the other end.
  std::atomic_ref<uint32_t> SharedWord(size_t offset) const;
  enum class Side { kOwn, kOther };
  std::atomic_ref<uint32_t> RunningWordOf(Side side) const;
  void SayAsleep() const;

  std::string path_;
  uint8_t* bytes_;  // the shared mapping of the whole file
  int fd_;          // kept open: the end's claim lives as long as it does
  std::unique_ptr<VirtualCableGuard> guard_;
  bool letGoOfHeldLines_ = false;
  CableEnd end_;
  mutable uint32_t said_ = 0;  // what this end last wrote to its running word
  mutable uint32_t processorSaid_ = 0;  // the PC's end: what it last wrote to its processor word
  uint64_t wakings_ = 0;
};

}  // namespace lumigrab

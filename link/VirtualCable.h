// The virtual cable: a file that joins the program to a virtual calculator in
// another process, each end signalling through one byte of it. The format, in
// full, so that either end can be written from it:
//
// - A regular file of exactly 64 bytes, used through mmap(MAP_SHARED).
// - Bytes 0-7: the ASCII magic "VLPT0001".
// - Byte 8: the last value the PC wrote to its data register (low byte); 3
//   when created. Byte 9: the lines the device holds low, bit 0 line A
//   (status bit 0x10), bit 1 line B (status bit 0x20); 0 when created.
//   Bytes 10-63: zero, reserved.
// - Line A is high unless byte 9 bit 0 is set or byte 8 has bit 0x02 clear;
//   line B is high unless byte 9 bit 1 is set or byte 8 has bit 0x01 clear.
// - A 16-bit read of the status register gives 0xFFCF, with 0x10 set while
//   line A is high and 0x20 while line B is high (an idle cable reads 0xFFFF);
//   a read of the data register gives byte 8.
// - Bytes 8 and 9 are read and written as single-byte, sequentially
//   consistent atomic accesses. Each end writes only its own byte.
// - Either end may create the file, and no one may ever see it half written:
//   the 64 bytes go to a temporary file in the same folder, which is then
//   published under the name without replacing an existing file (link(2) and
//   unlink the temporary name, or renameat2 with RENAME_NOREPLACE). When the
//   name exists already, that file is used. A file of the wrong size or magic
//   is refused ("<path> is not a virtual cable file") and left unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

inline constexpr size_t kCableFileSize = 64;
inline constexpr char kCableMagic[] = "VLPT0001";  // the first 8 bytes, without the NUL
inline constexpr size_t kCableDataOffset = 8;
inline constexpr size_t kCableHeldOffset = 9;
inline constexpr uint8_t kCableIdleData = 3;
inline constexpr uint8_t kCableHoldA = 0x01;
inline constexpr uint8_t kCableHoldB = 0x02;

// Line levels as both ends see them (true: high).
struct CableLines {
  bool aHigh = true;
  bool bHigh = true;
};

class VirtualCable {
 public:
  // Maps the cable file at path, first creating it when there is none. Gives
  // nullptr with error set when the file cannot be had or is no cable file;
  // a file that is no cable file is left exactly as it was.
  static std::unique_ptr<VirtualCable> Open(const std::string& path, std::string& error);
  ~VirtualCable();
  VirtualCable(const VirtualCable&) = delete;
  VirtualCable& operator=(const VirtualCable&) = delete;

  // Each is one sequentially consistent single-byte access to the file.
  uint8_t PcData() const;
  void SetPcData(uint8_t value);
  uint8_t DeviceHeld() const;
  void SetDeviceHeld(uint8_t lines);

  // A line is high unless the device holds it or the PC's data byte pulls it
  // low (bit 0x02 clear for line A, bit 0x01 clear for line B).
  CableLines Lines() const;
  // What a 16-bit read of the status register gives: 0xFFCF with 0x10 for
  // line A high and 0x20 for line B high, so an idle cable reads 0xFFFF.
  uint16_t StatusWord() const;

  const std::string& Path() const { return path_; }

 private:
  VirtualCable(std::string path, uint8_t* bytes) : path_(std::move(path)), bytes_(bytes) {}

  std::string path_;
  uint8_t* bytes_;  // the shared mapping of the whole file
};

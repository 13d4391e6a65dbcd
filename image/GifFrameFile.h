// The file a GIF recording grows in, frame by frame, so that it ends at a
// whole frame at every moment: nothing at the path changes until the first
// frame, which takes the path's place as a save does, and each later frame
// goes in behind the trailer that ends the file so far.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "files/FileDescriptor.h"

namespace lumigrab {

class GifFrameFile {
 public:
  explicit GifFrameFile(std::string path) : path_(std::move(path)) {}

  // The GIF's trailer, which ends the file after every frame.
  static constexpr uint8_t kTrailer = 0x3B;

  // Puts encoded bytes into the file. The first call's bytes (the start and
  // the first frame) become the whole file, a trailer added, in a new file
  // renamed over the path. Later ones are one frame each: its room is
  // claimed first, then all but its first byte go after the trailer,
  // followed by a new trailer, and only then its first byte replaces the old
  // trailer, in one write. So a kill leaves at most bytes after the trailer,
  // which readers never look at, and a failed write cuts the file back to
  // the old trailer. Empty on success, otherwise why.
  std::string Append(const std::vector<uint8_t>& bytes);

  // Closes the file if it was ever made. Empty on success, otherwise why.
  std::string Close();

  // Why a path that is not a regular file cannot be recorded into.
  static std::string NotRegular(const std::string& path);

 private:
  std::string Place(const std::vector<uint8_t>& bytes);

  std::string path_;
  FileDescriptor file_;  // once the first frame is at the path
  bool placed_ = false;
  off_t trailerAt_ = 0;  // where the file's trailer is
};

}  // namespace lumigrab

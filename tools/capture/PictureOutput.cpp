/*
 * Encodes a picture completely in memory, then hands the bytes to a stream or a file. Either way
 * of writing gives back an empty string for success, so one check decides between a line on log
 * and telling the name.
 */
#include "tools/capture/PictureOutput.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "files/SaveFile.h"
#include "image/FileFormat.h"

namespace lumigrab {

bool IsStandardOutput(const std::string& path) {
  struct stat named {}, output {};
  // Device and inode together identify a file, so another spelling or a link matches too. A path
  // that does not exist yet fails stat and counts as a different file.
  return ::stat(path.c_str(), &named) == 0 && ::fstat(STDOUT_FILENO, &output) == 0 &&
         named.st_dev == output.st_dev && named.st_ino == output.st_ino;
}

namespace {

// The picture itself for OUTPUT "-"; empty on success.
std::string WriteToStream(std::ostream& out, const std::vector<uint8_t>& bytes) {
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.flush();
  // A failed write leaves the stream in its error state, so this one test covers the write, the
  // flush and a stream that had failed before.
  return out ? "" : "writing the picture to standard output failed";
}

}  // namespace

bool WritePicture(const CaptureOptions& options, int number, const Picture& picture,
                  std::ostream& log, std::ostream& saved) {
  const bool toStandardOutput = options.output == kStandardOutput;
  const std::string path = OutputPath(options.output, number);
  const bool tellName = !toStandardOutput && !IsStandardOutput(path);
  std::string problem;
  try {
    const std::vector<uint8_t> bytes =
        EncodePicture(options.format.value_or(FormatForFileName(path)), picture, options.scale);
    problem = toStandardOutput ? WriteToStream(saved, bytes) : WriteFileAtomically(path, bytes);
  } catch (const std::bad_alloc&) {
    // Nothing has been written: the file that was there is as it was.
    problem = "not enough memory to write " + (toStandardOutput ? std::string("the picture") : path);
  }
  if (!problem.empty()) {
    log << "lumigrab-capture: " << problem << "\n";
    return false;
  }
  if (tellName) saved << path << "\n" << std::flush;
  return true;
}

}  // namespace lumigrab

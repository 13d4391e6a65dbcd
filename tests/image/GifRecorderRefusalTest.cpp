#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "image/GifRecorder.h"
#include "tests/support/TempFolder.h"

namespace lumigrab {

namespace {

// What must not become a recording, and the words that say why. Each case
// returns at once: a FIFO with no reader must not hold the open up.
TEST(GifRecorderRefusal, OnlyARegularFileAtAGoodScaleIsRecordedInto) {
  TempFolder folder;
  const std::string fifo = folder / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string readFifo = folder / "read-fifo";
  ASSERT_EQ(::mkfifo(readFifo.c_str(), 0600), 0);
  const int reader = ::open(readFifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  std::filesystem::create_directory(folder / "folder");

  struct Case {
    std::string path;
    int scale;
    std::string says;
  } const cases[] = {
      {fifo, 1, fifo + ": not a regular file"},
      {readFifo, 1, readFifo + ": not a regular file"},
      {folder / "folder", 1, "folder: not a regular file"},
      {"/dev/null", 1, "/dev/null: not a regular file"},
      {folder / "missing/screen.gif", 1, "screen.gif: No such file or directory"},
      {folder / "screen.gif", 0, "the scale must be 1 to 8"},
      {folder / "screen.gif", 9, "the scale must be 1 to 8"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(GifRecorder::Create(c.path, c.scale, error), nullptr) << c.path;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
  char byte = 0;
  EXPECT_LE(::read(reader, &byte, 1), 0);  // nothing was written into the pipe
  ::close(reader);
  EXPECT_FALSE(std::filesystem::exists(folder / "screen.gif"));
}

}  // namespace

}  // namespace lumigrab

// lumigrab-capture run short of memory or of descriptors, as under `ulimit
// -v` or `ulimit -n`: it fails in words with status 1 and leaves the file
// that was there as it was, or it succeeds; it never aborts.
#include <sys/resource.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/GifReadBack.h"
#include "tests/support/LimitedChild.h"
#include "tests/support/TempFolder.h"
#include "tools/capture/CaptureCommand.h"

namespace lumigrab {

namespace {

// The loader could not map the program's libraries: it never ran.
constexpr int kNotLoaded = 127;

const std::string kOld = "the file that was there";

class ShortOfResourcesProgram : public ::testing::Test {
 protected:
  int Run(std::vector<std::string> args, const ResourceLimit& limit) {
    args.insert(args.begin(), CAPTURE_TOOL);
    return RunToolUnderLimit(args, limit, folder_ / "out.txt", folder_ / "err.txt");
  }
  std::string Err() const { return ReadText(folder_ / "err.txt"); }
  std::string Out() const { return ReadText(folder_ / "out.txt"); }

  TempFolder folder_;
};

TEST_F(ShortOfResourcesProgram, ShortOfMemoryItSaysSoAndKeepsTheFile) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs more address space than any limit leaves";
#endif
  const std::string path = folder_ / "x.png";
  bool toldAfterThePicture = false;
  bool saved = false;
  // Upwards a megabyte at a time, until there is room enough to save.
  for (rlim_t megabytes = 16; megabytes <= 1024 && !saved; ++megabytes) {
    SCOPED_TRACE(std::to_string(megabytes) + " MB");
    WriteText(path, kOld);
    const int status = Run({"--demo", "--count", "1", "--scale", "8", path}, {RLIMIT_AS, megabytes << 20});
    if (status == kNotLoaded) continue;
    if (status == kCaptureDone) {
      EXPECT_NE(ReadText(path), kOld);
      EXPECT_EQ(Out(), path + "\n");
      saved = true;
      continue;
    }
    ASSERT_EQ(status, kCaptureFailed) << Err();
    EXPECT_NE(Err().find("lumigrab-capture: not enough memory to "), std::string::npos) << Err();
    EXPECT_EQ(ReadText(path), kOld);
    if (Err().find("picture...Done\n") != std::string::npos) toldAfterThePicture = true;
  }
  EXPECT_TRUE(saved);
  // The picture had arrived and could not be written: the case that matters.
  EXPECT_TRUE(toldAfterThePicture);
}

TEST_F(ShortOfResourcesProgram, ShortOfDescriptorsEverySaveKeepsTheFileOrSucceeds) {
  const struct {
    const char* name;
    std::vector<std::string> options;
    // A limit is found at which the screen arrives and the file then cannot
    // be written; a still picture needs no more descriptors than the request.
    bool failsAfterAPicture;
  } cases[] = {
      {"x.bmp", {}, false},
      {"x.png", {}, false},
      {"x.gif", {"--count", "2", "--record"}, true},
  };
  for (const auto& c : cases) {
    const std::string path = folder_ / c.name;
    bool failedAfterAPicture = false;
    bool saved = false;
    for (rlim_t descriptors = 3; descriptors <= 64 && !saved; ++descriptors) {
      SCOPED_TRACE(std::string(c.name) + " with " + std::to_string(descriptors) + " descriptors");
      WriteText(path, kOld);
      std::vector<std::string> args = {"--demo", "--request-screen"};
      args.insert(args.end(), c.options.begin(), c.options.end());
      args.push_back(path);
      const int status = Run(args, {RLIMIT_NOFILE, descriptors});
      if (status == kNotLoaded) continue;  // the loader needs one to open the libraries
      if (status == kCaptureDone) {
        EXPECT_EQ(Out(), path + "\n");
        if (c.options.empty()) {
          EXPECT_NE(ReadText(path), kOld);
        } else {
          EXPECT_TRUE(ReadGif(path)) << "not a whole GIF";
        }
        saved = true;
        continue;
      }
      ASSERT_EQ(status, kCaptureFailed) << Err();
      EXPECT_EQ(ReadText(path), kOld) << Err();
      EXPECT_EQ(Out(), "");
      if (Err().find("Requesting the screen...Done\n") != std::string::npos) failedAfterAPicture = true;
    }
    EXPECT_TRUE(saved) << c.name;
    EXPECT_TRUE(failedAfterAPicture || !c.failsAfterAPicture) << c.name;
  }
}

}  // namespace

}  // namespace lumigrab

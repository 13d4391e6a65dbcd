// A save that runs out of descriptors, and a save that must create its file:
// whatever fails, the file that was there is as it was, and a save that
// reports success has its content in place.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files/SaveFile.h"
#include "tests/files/SaveFileChecks.h"
#include "tests/support/LimitedChild.h"
#include "tests/support/TempFolder.h"

namespace lumigrab {

namespace {

namespace fs = std::filesystem;

const std::vector<uint8_t> kOld = {'o', 'l', 'd', ' ', 'c', 'o', 'n', 't', 'e', 'n', 't'};
const std::vector<uint8_t> kNew = {'n', 'e', 'w'};
const std::vector<uint8_t> kAppended = {'+'};

// What a child reports of its save.
constexpr int kSaved = 0;
constexpr int kRefused = 1;
constexpr int kSavedWithoutItsDescriptor = 2;

// Runs save in a child holding only descriptors 0 to 2, its descriptor
// limit `room` above them.
int SaveWithRoom(int room, const std::function<int()>& save) {
  return RunUnderLimit({RLIMIT_NOFILE, static_cast<rlim_t>(3 + room)}, [&] {
    for (int fd = 3; fd < 1024; ++fd) ::close(fd);
    return save();
  });
}

struct Route {
  const char* name;
  std::function<int(const std::string&)> save;
  std::vector<uint8_t> saved;  // what the file holds after a save that succeeded
};

TEST(ShortOfDescriptors, EverySaveRouteKeepsTheOldFileOrPutsTheNewOneWhole) {
  const std::vector<Route> routes = {
      {"unnamed temporary",
       [](const std::string& path) { return SaveFile(path, kNew).Ok() ? kSaved : kRefused; }, kNew},
      {"named temporary",
       [](const std::string& path) {
         return SaveFile(path, kNew, TemporaryKind::kNamedTemporary).Ok() ? kSaved : kRefused;
       },
       kNew},
      // A recording goes on writing through the descriptor it kept.
      {"kept descriptor",
       [](const std::string& path) {
         FileDescriptor kept;
         if (!SaveAndKeepFile(path, kNew, kept).Ok()) return kRefused;
         return ::pwrite(kept.Get(), kAppended.data(), 1, static_cast<off_t>(kNew.size())) == 1
                    ? kSaved
                    : kSavedWithoutItsDescriptor;
       },
       {'n', 'e', 'w', '+'}},
  };
  for (const Route& route : routes) {
    bool refusedOnce = false;
    bool savedOnce = false;
    for (int room = 0; room <= 6 && !savedOnce; ++room) {
      SCOPED_TRACE(std::string(route.name) + ", room for " + std::to_string(room) + " descriptors");
      TempFolder folder;
      const std::string path = folder / "x.gif";
      WriteBytes(path, kOld);
      const int outcome = SaveWithRoom(room, [&] { return route.save(path); });
      ASSERT_TRUE(outcome == kSaved || outcome == kRefused) << outcome;
      EXPECT_EQ(ReadBytes(path), outcome == kSaved ? route.saved : kOld);
      EXPECT_EQ(folder.Names(), std::vector<std::string>{"x.gif"});
      (outcome == kSaved ? savedOnce : refusedOnce) = true;
    }
    // Both sides of the limit were tried.
    EXPECT_TRUE(refusedOnce) << route.name;
    EXPECT_TRUE(savedOnce) << route.name;
  }
}

TEST(SaveNewFile, CreatesTheFileWhole) {
  TempFolder folder;
  EXPECT_EQ(Text(SaveNewFile(folder / "a.png", kNew)), "ok");
  EXPECT_EQ(ReadBytes(folder / "a.png"), kNew);
  EXPECT_EQ(StatOf(folder / "a.png").st_mode & 07777, 0644u);  // 0666 less the tests' umask
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"a.png"});
}

TEST(SaveNewFile, NeverReplacesWhatHasTheName) {
  struct Case {
    const char* what;
    std::function<void(const TempFolder&, const std::string&)> make;
  };
  const std::vector<Case> cases = {
      {"a file", [](const TempFolder&, const std::string& path) { WriteBytes(path, kOld); }},
      {"a link to a file",
       [](const TempFolder& folder, const std::string& path) {
         WriteBytes(folder / "target", kOld);
         fs::create_symlink("target", path);
       }},
      {"a dangling link",
       [](const TempFolder&, const std::string& path) { fs::create_symlink("missing", path); }},
      {"a folder", [](const TempFolder&, const std::string& path) { fs::create_directory(path); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    const std::string path = folder / "a.png";
    c.make(folder, path);
    const std::set<std::string> before = AllNames(folder);
    const SaveResult result = SaveNewFile(path, kNew);
    EXPECT_EQ(result.failure, SaveFailure::kCannotCreate);
    EXPECT_EQ(result.error, EEXIST);
    EXPECT_EQ(AllNames(folder), before);
    if (fs::is_regular_file(path)) {
      EXPECT_EQ(ReadBytes(path), kOld);
    }
  }
}

TEST(SaveNewFile, AMissingFolderIsReported) {
  TempFolder folder;
  const SaveResult result = SaveNewFile(folder / "missing/a.png", kNew);
  EXPECT_EQ(result.failure, SaveFailure::kCannotCreate);
  EXPECT_EQ(result.error, ENOENT);
}

}  // namespace

}  // namespace lumigrab

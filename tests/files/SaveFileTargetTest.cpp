// Where a save may write: links in /proc to pipes and unnamed files, the
// window's regular-files-only saves, and what an ordinary user may write.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include <gtest/gtest.h>

#include "files/SaveFile.h"
#include "tests/files/SaveFileChecks.h"
#include "tests/support/OrdinaryUser.h"
#include "tests/support/TempFolder.h"

namespace lumigrab {

namespace {

namespace fs = std::filesystem;

// /dev/stdout, /dev/fd/N and >(...) are links in /proc whose text is no path
// ("pipe:[1234]", "/tmp/x (deleted)"): the file behind them is written as it is.
TEST(SaveFile, ALinkToAPipeOrAnUnnamedFileIsWrittenThroughAsItIs) {
  TempFolder folder;
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const std::string pipeEnd = "/proc/self/fd/" + std::to_string(ends[1]);
  fs::create_symlink(pipeEnd, folder / "stdout");
  for (const std::string& path : {pipeEnd, folder / "stdout"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(WriteFileAtomically(path, {'p', 'i', 'p', 'e'}), "");
    char got[8] = {};
    EXPECT_EQ(::read(ends[0], got, sizeof got), 4);
    EXPECT_EQ(std::string(got), "pipe");
  }
  ::close(ends[0]);
  ::close(ends[1]);

  const int unnamed = ::open(folder.Path().c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0644);
  ASSERT_GE(unnamed, 0);
  ASSERT_EQ(::write(unnamed, "an older and longer picture", 27), 27);
  EXPECT_EQ(WriteFileAtomically("/proc/self/fd/" + std::to_string(unnamed), {'n', 'e', 'w'}), "");
  char got[32] = {};
  EXPECT_EQ(::pread(unnamed, got, sizeof got, 0), 3);
  EXPECT_EQ(std::string(got), "new");
  ::close(unnamed);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"stdout"}) << "no file is made from the link's text";
}

// A save that may only write a regular file never opens anything else, so a
// pipe without a reader cannot hold it up.
TEST(SaveFile, ARegularFileOnlySaveRefusesPipesAndDevices) {
  TempFolder folder;
  ASSERT_EQ(::mkfifo((folder / "pipe.bmp").c_str(), 0644), 0);
  fs::create_symlink("pipe.bmp", folder / "link-to-pipe.bmp");
  fs::create_directory(folder / "folder");
  for (const std::string& path :
       {folder / "pipe.bmp", folder / "link-to-pipe.bmp", std::string("/dev/null"), folder / "folder"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(SaveFile(path, {1}, TemporaryKind::kUnnamedWherePossible, SaveTarget::kRegularFileOnly)
                  .failure,
              SaveFailure::kCannotCreate);
  }
  WriteText(folder / "shot.bmp", "old");
  fs::create_symlink("shot.bmp", folder / "link.bmp");
  for (const char* name : {"new.bmp", "link.bmp"}) {
    EXPECT_EQ(Text(SaveFile(folder / name, {'n', 'e', 'w'}, TemporaryKind::kUnnamedWherePossible,
                            SaveTarget::kRegularFileOnly)),
              "ok");
    EXPECT_EQ(ReadText(folder / name), "new");
  }
  EXPECT_EQ(folder.Names(),
            (std::vector<std::string>{"folder", "link-to-pipe.bmp", "link.bmp", "new.bmp", "pipe.bmp", "shot.bmp"}));
}

// What an ordinary user may write, set up by root and tried as nobody.
TEST(SaveFile, AnOrdinaryUserWritesWhatAPlainWriteWouldAndNothingElse) {
  if (const std::string why = OrdinaryUserUnavailable(); !why.empty()) GTEST_SKIP() << why;
  enum class Owner { kUser, kRoot };
  struct Case {
    const char* what;
    bool folderWritable;
    std::optional<mode_t> fileMode;  // nullopt: no file there yet
    Owner fileOwner;
    std::string expected;  // outcome, as Text gives it
    bool sameFile;         // written in place rather than replaced
  };
  const Case cases[] = {
      {"own file in own folder", true, 0604, Owner::kUser, "ok", false},
      {"read-only file", true, 0444, Owner::kUser, "cannot create: Permission denied", true},
      {"writable file, folder not writable", false, 0644, Owner::kUser, "ok", true},
      {"someone else's file that all may write", true, 0666, Owner::kRoot, "ok", true},
      {"someone else's read-only file", true, 0644, Owner::kRoot, "cannot create: Permission denied", true},
      {"new file, folder not writable", false, std::nullopt, Owner::kUser,
       "cannot create: Permission denied", true},
      {"new file", true, std::nullopt, Owner::kUser, "ok", false},
  };
  for (const auto& [kind, kindName] : kTemporaryKinds)
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ", " + kindName);
    TempFolder folder;
    const std::string path = folder / "shot.bmp";
    ASSERT_EQ(::chown(folder.Path().c_str(), c.folderWritable ? kOrdinaryUid : 0, 0), 0);
    struct stat before {};
    if (c.fileMode) {
      WriteText(path, "old");
      const uid_t owner = c.fileOwner == Owner::kUser ? kOrdinaryUid : 0;
      ASSERT_EQ(::chown(path.c_str(), owner, owner == 0 ? 0 : kOrdinaryGid), 0);
      ASSERT_EQ(::chmod(path.c_str(), *c.fileMode), 0);
      before = StatOf(path);
    }

    const std::optional<std::string> outcome =
        RunAsOrdinaryUser([&] { return Text(SaveFile(path, {'n', 'e', 'w'}, kind)); });
    ASSERT_TRUE(outcome.has_value()) << "the child could not become nobody";
    EXPECT_EQ(*outcome, c.expected);

    const bool written = c.expected == "ok";
    if (c.fileMode || written) {
      EXPECT_EQ(ReadText(path), written ? "new" : "old");
      EXPECT_EQ(folder.Names(), std::vector<std::string>{"shot.bmp"});
    } else {
      EXPECT_TRUE(folder.Names().empty());
    }
    if (c.fileMode) {
      const struct stat after = StatOf(path);
      EXPECT_EQ(after.st_uid, before.st_uid);
      EXPECT_EQ(after.st_gid, before.st_gid);
      EXPECT_EQ(after.st_mode, before.st_mode);
      EXPECT_EQ(after.st_ino == before.st_ino, c.sameFile);
    }
  }
}

}  // namespace

}  // namespace lumigrab

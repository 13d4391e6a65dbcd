// Writing an output file: whole or not at all where that is possible, and
// otherwise exactly where and as far as a plain write would.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "files/SaveFile.h"
#include "tests/files/SaveFileChecks.h"
#include "tests/support/OrdinaryUser.h"
#include "tests/support/TempFolder.h"

namespace lumigrab {

namespace {

namespace fs = std::filesystem;

TEST(SaveFile, WritesANewFileUnderAnyNameTheFolderAccepts) {
  TempFolder folder;
  const std::vector<uint8_t> bytes = {'B', 'M', 0, 1, 2, 255};
  // The longest names leave no room for a suffix: a temporary name must not
  // be built from them.
  for (const auto& [kind, kindName] : kTemporaryKinds)
  for (const std::string& name : {std::string("a.bmp"), std::string(254, 'n'), std::string(255, 'm')}) {
    SCOPED_TRACE(std::to_string(name.size()) + " characters, " + kindName);
    EXPECT_EQ(Text(SaveFile(folder / name, bytes, kind)), "ok");
    EXPECT_EQ(ReadBytes(folder / name), bytes);
    EXPECT_EQ(StatOf(folder / name).st_mode & 07777, 0644u);  // 0666 less the tests' umask
    // ...and replaced under it, too.
    EXPECT_EQ(Text(SaveFile(folder / name, {7}, kind)), "ok");
    EXPECT_EQ(ReadBytes(folder / name), std::vector<uint8_t>{7});
    EXPECT_EQ(folder.Names(), std::vector<std::string>{name});
    fs::remove(folder / name);
  }
}

TEST(SaveFile, ReplacesAFileKeepingItsOwnerGroupAndMode) {
  TempFolder folder;
  const std::string path = folder / "a.bmp";
  WriteText(path, "an older and longer picture");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  const bool asRoot = ::geteuid() == 0;
  if (asRoot) {
    ASSERT_EQ(::chown(path.c_str(), kOrdinaryUid, kOrdinaryGid), 0);
  }
  const struct stat before = StatOf(path);

  EXPECT_EQ(WriteFileAtomically(path, {1, 2, 3}), "");
  EXPECT_EQ(ReadBytes(path), (std::vector<uint8_t>{1, 2, 3}));
  const struct stat after = StatOf(path);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_NE(after.st_ino, before.st_ino) << "a file that can be renamed over is replaced whole";
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"a.bmp"});
}

TEST(SaveFile, FailsWithTheReasonAndChangesNothing) {
  TempFolder folder;
  const std::string missing = folder / "no such folder/a.bmp";
  EXPECT_EQ(WriteFileAtomically(missing, {1}), "cannot create file " + missing + ": No such file or directory");

  fs::create_directory(folder / "taken");
  WriteText(folder / "taken/inside", "kept");
  EXPECT_EQ(WriteFileAtomically(folder / "taken", {1}),
            "cannot create file " + (folder / "taken") + ": Is a directory");
  EXPECT_EQ(ReadText(folder / "taken/inside"), "kept");
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"taken"});
}

TEST(SaveFile, WritesThroughSymbolicLinks) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // name, what it points to
    bool targetExists;
  };
  const Case cases[] = {
      {"relative link", {{"out.bmp", "real/shot.bmp"}}, true},
      {"absolute link", {{"out.bmp", "@/real/shot.bmp"}}, true},
      {"dangling link", {{"out.bmp", "real/shot.bmp"}}, false},
      {"link to a link", {{"out.bmp", "hop"}, {"hop", "real/../real/shot.bmp"}}, true},
      {"link in another folder", {{"out.bmp", "real/hop"}, {"real/hop", "shot.bmp"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    fs::create_directory(folder / "real");
    if (c.targetExists) WriteText(folder / "real/shot.bmp", "old");
    for (const auto& [name, to] : c.links)
      fs::create_symlink(to.starts_with('@') ? folder.Path().string() + to.substr(1) : to, folder / name);

    EXPECT_EQ(WriteFileAtomically(folder / "out.bmp", {'n', 'e', 'w'}), "");
    EXPECT_TRUE(fs::is_symlink(folder / "out.bmp")) << "the link stays a link";
    EXPECT_EQ(ReadText(folder / "real/shot.bmp"), "new");
    std::set<std::string> expected = {"real", "real/shot.bmp"};
    for (const auto& link : c.links) expected.insert(link.first);
    EXPECT_EQ(AllNames(folder), expected) << "nothing else is left";
  }

  TempFolder folder;
  fs::create_symlink("loop", folder / "loop");
  EXPECT_EQ(WriteFileAtomically(folder / "loop", {1}),
            "cannot create file " + (folder / "loop") + ": Too many levels of symbolic links");
}

TEST(SaveFile, AFileWithSeveralNamesIsRewrittenInPlace) {
  TempFolder folder;
  WriteText(folder / "a.bmp", "an older and longer picture");
  fs::create_hard_link(folder / "a.bmp", folder / "b.bmp");
  const ino_t inode = StatOf(folder / "a.bmp").st_ino;
  EXPECT_EQ(WriteFileAtomically(folder / "a.bmp", {'n', 'e', 'w'}), "");
  EXPECT_EQ(ReadText(folder / "a.bmp"), "new");
  EXPECT_EQ(ReadText(folder / "b.bmp"), "new") << "every name still shows the same file";
  EXPECT_EQ(StatOf(folder / "a.bmp").st_ino, inode);
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"a.bmp", "b.bmp"}));
}

// A small file system of the test's own, so that it can be filled to the last
// block without touching anyone else's disk.
class FullDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(disk_);
    if (::mount("tmpfs", disk_.c_str(), "tmpfs", 0, "size=256k") != 0)
      GTEST_SKIP() << "cannot mount a small file system here: " << std::strerror(errno);
    mounted_ = true;
  }
  void TearDown() override {
    if (mounted_) ::umount2(disk_.c_str(), MNT_DETACH);
  }
  // Takes all the room that is left with one file.
  void Fill() const {
    const int fd = ::open((disk_ + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    const std::vector<char> block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) {
    }
    ::close(fd);
  }
  std::string operator/(const std::string& name) const { return disk_ + "/" + name; }

  TempFolder folder_;
  const std::string disk_ = folder_ / "disk";
  bool mounted_ = false;
};

// A file with two names is rewritten in place; on a full disk the save must
// fail before it has cut the old picture short under either name.
TEST_F(FullDisk, AnInPlaceSaveThatDoesNotFitKeepsTheOldFile) {
  const std::vector<uint8_t> old(40000, 'o'), bigger(100000, 'n');
  WriteBytes(*this / "a.bmp", old);
  fs::create_hard_link(*this / "a.bmp", *this / "b.bmp");
  Fill();

  EXPECT_EQ(Text(SaveFile(*this / "a.bmp", bigger)), "write failed: No space left on device");
  for (const char* name : {"a.bmp", "b.bmp"}) {
    const std::vector<uint8_t> left = ReadBytes(*this / name);
    EXPECT_TRUE(left == old) << name << " holds " << left.size() << " bytes, not the old picture";
  }

  // With room again the same save goes through under both names.
  fs::remove(*this / "filler");
  EXPECT_EQ(Text(SaveFile(*this / "a.bmp", bigger)), "ok");
  EXPECT_TRUE(ReadBytes(*this / "b.bmp") == bigger);
  EXPECT_EQ(StatOf(*this / "a.bmp").st_nlink, 2u);
}

}  // namespace

}  // namespace lumigrab

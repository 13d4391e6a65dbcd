// Writing an output file: whole or not at all where that is possible, and
// otherwise exactly where and as far as a plain write would.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/TempFolder.h"
#include "tests/support/TestPictures.h"
#include "image/LayerEncoding.h"
#include "calculator/SampleScreens.h"
#include "calculator/ModelPortBackend.h"
#include "image/Bmp.h"
#include "files/PendingFile.h"
#include "files/SaveFile.h"
#include "tests/support/OrdinaryUser.h"
#include "tools/capture/Capture.h"
#include "tools/capture/CaptureCommand.h"

namespace {

namespace fs = std::filesystem;

struct stat StatOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info;
}

std::string Text(const SaveResult& result) {
  return result.Ok() ? "ok" : std::string(result.failure == SaveFailure::kCannotCreate
                                              ? "cannot create: "
                                              : "write failed: ") +
                                  std::strerror(result.error);
}

// Every name under folder, relative to it.
std::set<std::string> AllNames(const TempFolder& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder.Path()))
    names.insert(entry.path().lexically_relative(folder.Path()).string());
  return names;
}

// Both ways to a temporary file: unnamed (the usual one) and named.
constexpr std::pair<TemporaryKind, const char*> kTemporaryKinds[] = {
    {TemporaryKind::kUnnamedWherePossible, "unnamed temporary"},
    {TemporaryKind::kNamedTemporary, "named temporary"}};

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

// A child that holds `name` with a guard, then gets `signal` from itself.
// Returns how it ended: "killed by N" or "exited N".
std::string GuardThenSignal(const std::string& name, int signal, void (*disposition)(int)) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(signal, disposition);
    PendingFileGuard guard(name);
    ::raise(signal);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFSIGNALED(status) ? "killed by " + std::to_string(WTERMSIG(status))
                             : "exited " + std::to_string(WEXITSTATUS(status));
}

void OwnHandler(int) {}

TEST(PendingFileGuard, AnInterruptionRemovesTheFileAndStillEndsTheProcess) {
  TempFolder folder;
  const std::string name = folder / ".pending";
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    WriteText(name, "partial");
    EXPECT_EQ(GuardThenSignal(name, signal, SIG_DFL), "killed by " + std::to_string(signal));
    EXPECT_TRUE(folder.Names().empty());
  }
  // A program that ignores or handles the signal itself goes on, and the
  // file stays for the guard's owner to finish with.
  for (auto disposition : {SIG_IGN, &OwnHandler}) {
    WriteText(name, "partial");
    EXPECT_EQ(GuardThenSignal(name, SIGINT, disposition), "exited 0");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{".pending"});
  }
}

// A save in a loop, killed at whatever moment: the target holds one whole
// version and nothing else is left in the folder.
TEST(SaveFile, AKilledSaveLeavesOneWholeFileAndNothingElse) {
  TempFolder folder;
  const std::string path = folder / "shot.bmp";
  const std::vector<uint8_t> versions[] = {std::vector<uint8_t>(4 << 20, 'a'),
                                           std::vector<uint8_t>(3 << 20, 'b')};
  for (const auto& [kind, kindName] : kTemporaryKinds)
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(std::string(kindName) + ", signal " + std::to_string(signal));
    int saved[2];
    ASSERT_EQ(::pipe(saved), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(saved[0]);
      for (int round = 0;; ++round) {
        if (!SaveFile(path, versions[round % 2], kind).Ok()) ::_exit(1);
        if (::write(saved[1], "s", 1) != 1) ::_exit(1);
      }
    }
    ::close(saved[1]);
    char mark;
    for (int round = 0; round < 3; ++round) ASSERT_EQ(::read(saved[0], &mark, 1), 1);
    ::kill(child, signal);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(saved[0]);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"shot.bmp"});
    const std::vector<uint8_t> left = ReadBytes(path);
    EXPECT_TRUE(left == versions[0] || left == versions[1]) << left.size() << " bytes";
  }
}

// lumigrab-capture's OUTPUT goes through the same writer.
class CaptureOutput : public ::testing::Test {
 protected:
  // Captures one picture from the calculator model into output; the exit
  // status and the line of the log that tells of the output file, if any.
  static std::string Capture(const std::string& output) {
    ModelPortBackend backend;
    backend.Device().Send(EncodeTransfer(AllGreys(), 1));
    std::ostringstream log, saved;
    const CaptureCommand command = ParseCaptureCommand({output});
    const int status = RunCapture(command.options, backend, log, saved, [](int) {});
    std::string problem;
    std::istringstream lines(log.str());
    for (std::string line; std::getline(lines, line);)
      if (line.starts_with("lumigrab-capture: ")) problem = line;
    return std::to_string(status) + " " + problem;
  }

  TempFolder folder_;
};

TEST_F(CaptureOutput, ASymbolicLinkIsWrittenThrough) {
  fs::create_symlink("pictures/latest.bmp", folder_ / "out.bmp");
  fs::create_directory(folder_ / "pictures");
  EXPECT_EQ(Capture(folder_ / "out.bmp"), "0 ");
  EXPECT_TRUE(fs::is_symlink(folder_ / "out.bmp"));
  EXPECT_EQ(DecodeBmp(ReadBytes(folder_ / "pictures/latest.bmp")), NearestGreys(AllGreys(), 1));
}

TEST_F(CaptureOutput, AReadOnlyFileIsRefusedForAnOrdinaryUser) {
  if (const std::string why = OrdinaryUserUnavailable(); !why.empty()) GTEST_SKIP() << why;
  const std::string path = folder_ / "shot.bmp";
  WriteText(path, "keep me");
  ASSERT_EQ(::chown(folder_.Path().c_str(), kOrdinaryUid, kOrdinaryGid), 0);
  ASSERT_EQ(::chown(path.c_str(), kOrdinaryUid, kOrdinaryGid), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  EXPECT_EQ(RunAsOrdinaryUser([&] { return Capture(path); }),
            "1 lumigrab-capture: cannot create file " + path + ": Permission denied");
  EXPECT_EQ(ReadText(path), "keep me");
  EXPECT_EQ(StatOf(path).st_mode & 07777, 0444u);
}

// The program itself, its standard output a pipe, told to write /dev/stdout.
TEST(CaptureProgramOutput, DevStdoutOnAPipeGetsThePicture) {
  TempFolder folder;
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, (folder / "err.txt").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const char* args[] = {CAPTURE_TOOL, "--demo", "--request-screen", "/dev/stdout", nullptr};
  pid_t child = -1;
  const int spawned = posix_spawn(&child, CAPTURE_TOOL, &actions, nullptr,
                                  const_cast<char* const*>(args), nullptr);
  posix_spawn_file_actions_destroy(&actions);
  ::close(ends[1]);
  ASSERT_EQ(spawned, 0);
  std::vector<uint8_t> received;
  uint8_t buffer[4096];
  for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;)
    received.insert(received.end(), buffer, buffer + got);
  ::close(ends[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << ReadText(folder / "err.txt");
  // The picture comes first; what the program says after it is its own affair.
  const std::vector<uint8_t> picture = EncodeBmp(NearestGreys(SampleScreens()[0].picture, 1));
  ASSERT_GE(received.size(), picture.size());
  EXPECT_EQ(std::vector<uint8_t>(received.begin(), received.begin() + picture.size()), picture);
}

}  // namespace

// Writing an output file: whole or not at all where that is possible, and
// otherwise exactly where and as far as a plain write would.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "TestPictures.h"
#include "device/LayerEncoding.h"
#include "device/ModelPortBackend.h"
#include "picture/Bmp.h"
#include "picture/PendingFile.h"
#include "picture/SaveFile.h"
#include "tests/OrdinaryUser.h"
#include "tools/Capture.h"
#include "tools/CaptureCommand.h"

namespace {

namespace fs = std::filesystem;

// Writes files through SaveFile, WriteFileAtomically and RunCapture, then looks at what is left in
// a temporary folder: content, names, mode, owner and inode number. A new inode number tells a
// replaced file from one rewritten in place. StatOf uses lstat, so a symbolic link would be
// described itself, not its target. Cases that hang on permissions run as an ordinary user,
// because root passes such checks, and are skipped where that user cannot be had. Signals are
// tried on forked children, so that the test program outlives them.
struct stat StatOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info;
}

// One string holds both the kind of failure and the errno text, so a single comparison covers the
// two, and a child process can hand it back as its outcome. A failure other than kCannotCreate
// reads as "write failed".
std::string Text(const SaveResult& result) {
  return result.Ok() ? "ok" : std::string(result.failure == SaveFailure::kCannotCreate
                                              ? "cannot create: "
                                              : "write failed: ") +
                                  std::strerror(result.error);
}

// Every name under folder, relative to it.
std::set<std::string> AllNames(const TempFolder& folder) {
  // The set sorts the names, so the order in which the folder is walked does not matter. Folders
  // are listed along with files; a symbolic link to a folder is listed but not entered.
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
    // An exact list: a temporary file left behind would show up here.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{name});
    // The rounds share one folder. Without this the next name would not be alone in it, and the
    // second kind would start by replacing a file instead of creating one.
    fs::remove(folder / name);
  }
}

TEST(SaveFile, ReplacesAFileKeepingItsOwnerGroupAndMode) {
  TempFolder folder;
  const std::string path = folder / "a.bmp";
  WriteText(path, "an older and longer picture");
  // A new file gets 0644 in these tests, so 0640 shows whether the mode was really carried over to
  // the replacement.
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  // Only root can give a file away. For another user the owner stays the one that a new file would
  // get anyway, so the owner check says less there.
  const bool asRoot = ::geteuid() == 0;
  if (asRoot) {
    ASSERT_EQ(::chown(path.c_str(), kOrdinaryUid, kOrdinaryGid), 0);
  }
  const struct stat before = StatOf(path);

  // WriteFileAtomically returns an empty string for success and the full message for a failure,
  // unlike SaveFile, whose result goes through Text.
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

  // A folder with a file in it stands at the target name; the file shows afterwards that the
  // folder was neither emptied nor replaced.
  fs::create_directory(folder / "taken");
  WriteText(folder / "taken/inside", "kept");
  EXPECT_EQ(WriteFileAtomically(folder / "taken", {1}),
            "cannot create file " + (folder / "taken") + ": Is a directory");
  EXPECT_EQ(ReadText(folder / "taken/inside"), "kept");
  // The missing folder was not created either, and no temporary file remains beside the old one.
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"taken"});
}

TEST(SaveFile, WritesThroughSymbolicLinks) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // name, what it points to
    bool targetExists;
  };
  // Each row leads to real/shot.bmp, over one link or two. Where targetExists is false, the write
  // has to create the file at the end of the chain.
  const Case cases[] = {
      {"relative link", {{"out.bmp", "real/shot.bmp"}}, true},
      {"absolute link", {{"out.bmp", "@/real/shot.bmp"}}, true},
      {"dangling link", {{"out.bmp", "real/shot.bmp"}}, false},
      {"link to a link", {{"out.bmp", "hop"}, {"hop", "real/../real/shot.bmp"}}, true},
      {"link in another folder", {{"out.bmp", "real/hop"}, {"real/hop", "shot.bmp"}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each row, since the names in it are compared with an exact set below.
    TempFolder folder;
    fs::create_directory(folder / "real");
    if (c.targetExists) WriteText(folder / "real/shot.bmp", "old");
    // A leading @ stands for the temporary folder, whose path the table cannot know:
    // "@/real/shot.bmp" becomes that path plus "/real/shot.bmp". Other targets are stored as they
    // are and count from the link's own folder, so "shot.bmp" in real/hop means real/shot.bmp.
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
  // The link points to itself, so following it has no end; the write must give up with ELOOP's
  // message.
  fs::create_symlink("loop", folder / "loop");
  EXPECT_EQ(WriteFileAtomically(folder / "loop", {1}),
            "cannot create file " + (folder / "loop") + ": Too many levels of symbolic links");
}

TEST(SaveFile, AFileWithSeveralNamesIsRewrittenInPlace) {
  TempFolder folder;
  // The old text is longer than the new one, so a rewrite in place that did not cut the file would
  // leave a tail of it.
  WriteText(folder / "a.bmp", "an older and longer picture");
  fs::create_hard_link(folder / "a.bmp", folder / "b.bmp");
  // Renaming a new file over a.bmp would give that name another inode and leave b.bmp with the old
  // picture. The same number afterwards rules that out.
  const ino_t inode = StatOf(folder / "a.bmp").st_ino;
  EXPECT_EQ(WriteFileAtomically(folder / "a.bmp", {'n', 'e', 'w'}), "");
  EXPECT_EQ(ReadText(folder / "a.bmp"), "new");
  EXPECT_EQ(ReadText(folder / "b.bmp"), "new") << "every name still shows the same file";
  EXPECT_EQ(StatOf(folder / "a.bmp").st_ino, inode);
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"a.bmp", "b.bmp"}));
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
  // Two permissions decide: to write the file and to create names in its folder. The read-only
  // file could be replaced by a rename, since its folder is writable, but is refused as a plain
  // write would be. Someone else's 0666 file is written in place, because a replacement would
  // belong to the user. sameFile is compared only where a file was there before, so it has no
  // effect in the new-file rows.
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
    // The folder's mode is left alone; its owner alone makes the difference between the writable
    // and the unwritable rows.
    ASSERT_EQ(::chown(folder.Path().c_str(), c.folderWritable ? kOrdinaryUid : 0, 0), 0);
    struct stat before {};
    if (c.fileMode) {
      WriteText(path, "old");
      const uid_t owner = c.fileOwner == Owner::kUser ? kOrdinaryUid : 0;
      ASSERT_EQ(::chown(path.c_str(), owner, owner == 0 ? 0 : kOrdinaryGid), 0);
      ASSERT_EQ(::chmod(path.c_str(), *c.fileMode), 0);
      before = StatOf(path);
    }

    // Only the save runs as the ordinary user, in a child process that hands back its text. The
    // setup before and the checks after are done by the test itself, with root's rights.
    const std::optional<std::string> outcome =
        RunAsOrdinaryUser([&] { return Text(SaveFile(path, {'n', 'e', 'w'}, kind)); });
    ASSERT_TRUE(outcome.has_value()) << "the child could not become nobody";
    EXPECT_EQ(*outcome, c.expected);

    const bool written = c.expected == "ok";
    // A refused write must leave the old content, and where there was no file, an empty folder.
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
      // For a refused write the inode must be the old one too, which is why those rows have
      // sameFile set to true.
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
    // Built after the disposition is set, so that the guard meets the program's own choice for the
    // signal. If raise() returns, _exit() ends the child without running the guard's destructor,
    // so a file that is gone by then was removed on account of the signal.
    PendingFileGuard guard(name);
    ::raise(signal);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFSIGNALED(status) ? "killed by " + std::to_string(WTERMSIG(status))
                             : "exited " + std::to_string(WEXITSTATUS(status));
}

// Simply returns, so that raise() comes back and the child reaches its _exit(0).
void OwnHandler(int) {}

TEST(PendingFileGuard, AnInterruptionRemovesTheFileAndStillEndsTheProcess) {
  TempFolder folder;
  const std::string name = folder / ".pending";
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    // Written again for each signal, as the round before has removed it.
    WriteText(name, "partial");
    // The child must die of the signal itself rather than exit with a status, so that its parent
    // can see it was interrupted.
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
  // The versions differ in letter and in length, 4 << 20 = 4194304 bytes against 3 << 20 =
  // 3145728, so a cut or mixed file equals neither. Their size also gives the signal more time to
  // land inside a save.
  const std::vector<uint8_t> versions[] = {std::vector<uint8_t>(4 << 20, 'a'),
                                           std::vector<uint8_t>(3 << 20, 'b')};
  for (const auto& [kind, kindName] : kTemporaryKinds)
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(std::string(kindName) + ", signal " + std::to_string(signal));
    // The child sends one byte through this pipe after each finished save, which tells the parent
    // when the target is there.
    int saved[2];
    ASSERT_EQ(::pipe(saved), 0);
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(saved[0]);
      // The loop has no end of its own: the child leaves it by the signal, or with status 1 when a
      // save or the pipe fails, which the check for the signal below then reports.
      for (int round = 0;; ++round) {
        if (!SaveFile(path, versions[round % 2], kind).Ok()) ::_exit(1);
        if (::write(saved[1], "s", 1) != 1) ::_exit(1);
      }
    }
    ::close(saved[1]);
    char mark;
    // Three marks mean three finished saves, so both versions have been in place before the kill.
    // The parent has closed its writing end, so if the child dies early, read() returns 0 and the
    // test fails instead of waiting for ever.
    for (int round = 0; round < 3; ++round) ASSERT_EQ(::read(saved[0], &mark, 1), 1);
    ::kill(child, signal);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(saved[0]);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"shot.bmp"});
    // Either version will do, as the signal comes at no fixed point of the child's loop.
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
    // Sent before the run starts, so the picture is already waiting when RunCapture begins.
    backend.Device().Send(EncodeTransfer(AllGreys(), 1));
    std::ostringstream log, saved;
    const CaptureCommand command = ParseCaptureCommand({output});
    const int status = RunCapture(command.options, backend, log, saved, [](int) {});
    std::string problem;
    std::istringstream lines(log.str());
    // Of several matching lines the last is kept. With none, the result is the status and a blank,
    // such as "0 " for a capture without a problem.
    for (std::string line; std::getline(lines, line);)
      if (line.starts_with("lumigrab-capture: ")) problem = line;
    return std::to_string(status) + " " + problem;
  }

  TempFolder folder_;
};

TEST_F(CaptureOutput, ASymbolicLinkIsWrittenThrough) {
  // A symbolic link may be made before its target exists. Here even the folder comes later, and
  // latest.bmp is left for the capture to create.
  fs::create_symlink("pictures/latest.bmp", folder_ / "out.bmp");
  fs::create_directory(folder_ / "pictures");
  EXPECT_EQ(Capture(folder_ / "out.bmp"), "0 ");
  EXPECT_TRUE(fs::is_symlink(folder_ / "out.bmp"));
  // Decoded and compared with the greys for 1, the same number Capture encodes its transfer with.
  EXPECT_EQ(DecodeBmp(ReadBytes(folder_ / "pictures/latest.bmp")), NearestGreys(AllGreys(), 1));
}

TEST_F(CaptureOutput, AReadOnlyFileIsRefusedForAnOrdinaryUser) {
  if (const std::string why = OrdinaryUserUnavailable(); !why.empty()) GTEST_SKIP() << why;
  const std::string path = folder_ / "shot.bmp";
  WriteText(path, "keep me");
  // The user owns the folder as well and could replace the file there, so the refusal has to come
  // from the file's own mode.
  ASSERT_EQ(::chown(folder_.Path().c_str(), kOrdinaryUid, kOrdinaryGid), 0);
  ASSERT_EQ(::chown(path.c_str(), kOrdinaryUid, kOrdinaryGid), 0);
  ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  // The leading 1 is the exit status that Capture puts before the log line.
  EXPECT_EQ(RunAsOrdinaryUser([&] { return Capture(path); }),
            "1 lumigrab-capture: cannot create file " + path + ": Permission denied");
  EXPECT_EQ(ReadText(path), "keep me");
  EXPECT_EQ(StatOf(path).st_mode & 07777, 0444u);
}

}  // namespace

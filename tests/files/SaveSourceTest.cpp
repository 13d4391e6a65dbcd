// New content that writes itself as the save goes: the writer picks the
// route, reserves the room for an in-place rewrite from where the content
// changes, and refuses to put an edit over any file but the one it edits.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "files/InPlaceWrite.h"
#include "files/SaveFile.h"
#include "files/SaveSource.h"
#include "tests/files/SaveFileChecks.h"
#include "tests/support/TempFolder.h"

namespace lumigrab {

namespace {

namespace fs = std::filesystem;

// Replaces the old file's tail from `from` on with `tail`, saying which
// route the writer took.
class TailEdit : public SaveSource {
 public:
  TailEdit(std::string head, std::string tail, std::optional<FileIdentity> edits)
      : head_(std::move(head)), tail_(std::move(tail)), edits_(edits) {}

  uint64_t Size() const override { return head_.size() + tail_.size(); }
  uint64_t UnchangedUpTo() const override { return head_.size(); }
  std::optional<FileIdentity> Edits() const override { return edits_; }
  bool WriteFresh(int fd) const override {
    route += "fresh ";
    const std::string all = head_ + tail_;
    return WriteAt(fd, all.data(), all.size(), 0);
  }
  bool RewriteInPlace(int fd) const override {
    route += "in place ";
    return WriteAt(fd, tail_.data(), tail_.size(), head_.size()) &&
           ::ftruncate(fd, static_cast<off_t>(Size())) == 0;
  }

  mutable std::string route;

 private:
  std::string head_, tail_;
  std::optional<FileIdentity> edits_;
};

FileIdentity IdentityOf(const std::string& path) {
  const struct stat info = StatOf(path);
  return {info.st_dev, info.st_ino};
}

TEST(SaveSource, AnEditTakesTheRouteThatKeepsWhatTheUserHas) {
  TempFolder folder;
  const std::string path = folder / "notes.ini";
  WriteText(path, "head:old tail");
  TailEdit replaced("head:", "new", IdentityOf(path));
  EXPECT_EQ(Text(SaveFile(path, replaced)), "ok");
  EXPECT_EQ(replaced.route, "fresh ");
  EXPECT_EQ(ReadText(path), "head:new");

  // A second name keeps the file where it is: only the tail is written.
  fs::create_hard_link(path, folder / "other.ini");
  TailEdit inPlace("head:", "newer and longer", IdentityOf(path));
  EXPECT_EQ(Text(SaveFile(path, inPlace)), "ok");
  EXPECT_EQ(inPlace.route, "in place ");
  EXPECT_EQ(ReadText(folder / "other.ini"), "head:newer and longer");
}

TEST(SaveSource, AnEditOfAnotherFileIsRefusedAndChangesNothing) {
  TempFolder folder;
  const std::string path = folder / "notes.ini";
  WriteText(folder / "read.ini", "head:old");
  const FileIdentity read = IdentityOf(folder / "read.ini");
  for (const bool hardLinked : {false, true}) {
    SCOPED_TRACE(hardLinked ? "in place" : "replaced");
    WriteText(path, "put there since");
    if (hardLinked) fs::create_hard_link(path, folder / "second.ini");
    TailEdit edit("head:", "new", read);
    EXPECT_EQ(Text(SaveFile(path, edit)), "cannot create: Stale file handle");
    EXPECT_EQ(edit.route, "");
    EXPECT_EQ(ReadText(path), "put there since");
    fs::remove(folder / "second.ini");
  }
  fs::remove(path);
  TailEdit edit("head:", "new", read);
  EXPECT_EQ(Text(SaveFile(path, edit)), "cannot create: No such file or directory");
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"read.ini"});
}

}  // namespace

}  // namespace lumigrab

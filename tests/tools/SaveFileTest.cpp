// Writing a file whole or not at all.
#include <filesystem>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "picture/SaveFile.h"

namespace {

namespace fs = std::filesystem;

TEST(WriteFileAtomically, WritesANewFileAndLeavesNothingElse) {
  TempFolder folder;
  const std::vector<uint8_t> bytes = {'B', 'M', 0, 1, 2, 255};
  EXPECT_EQ(WriteFileAtomically(folder / "a.bmp", bytes), "");
  EXPECT_EQ(ReadBytes(folder / "a.bmp"), bytes);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"a.bmp"});
}

TEST(WriteFileAtomically, ReplacesAFileAndKeepsItsPermissions) {
  TempFolder folder;
  WriteText(folder / "a.bmp", "an older and longer picture");
  fs::permissions(folder / "a.bmp", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(WriteFileAtomically(folder / "a.bmp", {1, 2, 3}), "");
  EXPECT_EQ(ReadBytes(folder / "a.bmp"), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(fs::status(folder / "a.bmp").permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST(WriteFileAtomically, FailsWithTheReasonAndChangesNothing) {
  TempFolder folder;
  const std::string missing = folder / "no such folder/a.bmp";
  EXPECT_EQ(WriteFileAtomically(missing, {1}), "cannot create file " + missing + ": No such file or directory");

  fs::create_directory(folder / "taken");
  WriteText(folder / "taken/inside", "kept");
  const std::string error = WriteFileAtomically(folder / "taken", {1});
  EXPECT_EQ(error.rfind("cannot create file " + (folder / "taken") + ": ", 0), 0u) << error;
  EXPECT_EQ(ReadText(folder / "taken/inside"), "kept");
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"taken"});
}

}  // namespace

// Who may use a virtual cable file: a new one is its maker's alone, and a
// file another user owns or others may write is refused unless the cable is
// shared on purpose. Also the transfer counter the file carries beside the
// lines.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include <gtest/gtest.h>

#include "link/virtual/VirtualCable.h"
#include "link/virtual/VirtualCableRegisters.h"
#include "tests/support/OrdinaryUser.h"
#include "tests/support/TempFolder.h"

namespace lumigrab {

namespace {

mode_t ModeOf(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Makes a cable file at path with the given mode.
void MakeCable(const std::string& path, mode_t mode) {
  std::string error;
  ASSERT_TRUE(VirtualCable::Open(path, CableEnd::kOnlooker, error)) << error;
  ASSERT_EQ(chmod(path.c_str(), mode), 0);
}

TEST(VirtualCableAccess, ANewFileIsForItsMakerAloneWhateverTheUmask) {
  TempFolder folder;
  const mode_t before = umask(0);
  std::string error;
  const auto cable = VirtualCable::Open(folder / "cable", CableEnd::kPc, error);
  umask(before);
  ASSERT_TRUE(cable) << error;
  EXPECT_EQ(ModeOf(folder / "cable"), 0600u);
}

TEST(VirtualCableAccess, AFileOthersMayWriteIsRefusedUnlessShared) {
  struct Case {
    mode_t mode;
    const char* who;  // nullptr: it may be used
  };
  const Case cases[] = {
      {0600, nullptr},      {0644, nullptr},  // others may read, as old cables were made
      {0640, nullptr},      {0620, "its group"},
      {0602, "others"},     {0666, "its group and others"},
      {0777, "its group and others"},
  };
  for (const Case& c : cases) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(c.mode));
    SCOPED_TRACE(mode);
    TempFolder folder;
    const std::string path = folder / "cable";
    MakeCable(path, c.mode);
    for (const CableEnd end : {CableEnd::kPc, CableEnd::kCalculator, CableEnd::kOnlooker}) {
      std::string error;
      const auto cable = VirtualCable::Open(path, end, error);
      if (!c.who) {
        EXPECT_TRUE(cable) << error;
        continue;
      }
      EXPECT_FALSE(cable);
      EXPECT_EQ(error, "the virtual cable " + path + " may be written by " + c.who + " (mode " +
                           mode + "); give --shared-cable if it is shared on purpose");
      EXPECT_TRUE(VirtualCable::Open(path, end, error, CableSharing::kShared)) << error;
    }
    EXPECT_EQ(ModeOf(path), c.mode) << "the file is left as it was";
  }
}

TEST(VirtualCableAccess, AnotherUsersFileIsRefusedUnlessShared) {
  if (const std::string why = OrdinaryUserUnavailable(); !why.empty()) GTEST_SKIP() << why;
  TempFolder folder;
  const std::string path = folder / "cable";
  MakeCable(path, 0600);
  // Made in advance by someone else, as in a folder all may write to.
  ASSERT_EQ(chown(path.c_str(), kOrdinaryUid, kOrdinaryGid), 0);
  std::string error;
  EXPECT_FALSE(VirtualCableRegisters::Open(path, error));
  EXPECT_EQ(error, "the virtual cable " + path +
                       " belongs to another user (nobody); give --shared-cable if it is shared on purpose");
  const auto shared =
      VirtualCableRegisters::Open(path, error, VirtualCableRegisters::kAccessTime, CableSharing::kShared);
  EXPECT_TRUE(shared) << error;
}

TEST(VirtualCableTransfers, TheCounterIsSharedAndKeptInBytes12To15) {
  TempFolder folder;
  std::string error;
  const auto calculator = VirtualCable::Open(folder / "cable", CableEnd::kCalculator, error);
  ASSERT_TRUE(calculator) << error;
  const auto pc = VirtualCableRegisters::Open(folder / "cable", error);
  ASSERT_TRUE(pc) << error;
  EXPECT_EQ(pc->TransferNumber(), 0u);  // also what a file of an older calculator keeps
  for (int i = 0; i < 3; ++i) calculator->StartTransfer();
  EXPECT_EQ(pc->TransferNumber(), 3u);
  const std::vector<uint8_t> bytes = ReadBytes(folder / "cable");
  uint32_t stored = 0;
  std::memcpy(&stored, bytes.data() + kCableTransferOffset, sizeof stored);
  EXPECT_EQ(stored, 3u);
  EXPECT_EQ(calculator->StatusWord(), 0xFFFF) << "counting changes no line";
}

}  // namespace

}  // namespace lumigrab

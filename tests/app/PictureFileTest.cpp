// Writing the picture's file: a save either puts the whole picture in place or
// leaves what was there, and says which way it went.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <sys/resource.h>

#include <cstdio>
#include <new>
#include <optional>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/PictureFile.h"
#include "image/Bmp.h"
#include "tests/support/LimitedChild.h"
#include "tests/support/OrdinaryUser.h"

namespace lumigrab {

namespace {

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

Picture Diagonal() {
  Picture picture;
  for (int i = 0; i < kPictureHeight; ++i) picture.At(i, i) = 0x4B4B4B;
  return picture;
}

class PictureFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QStringList Entries() const {
    return QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
  }
  QTemporaryDir dir;
};

TEST_F(PictureFileTest, ReplacesAnExistingFileWhole) {
  const QString path = dir.filePath("shot.bmp");
  WriteAll(path, QByteArray(150000, 'x'));
  EXPECT_EQ(SavePictureFile(path, Diagonal()), "");
  const QByteArray saved = ReadAll(path);
  const std::vector<uint8_t> expected = EncodeBmp(Diagonal());
  EXPECT_EQ(std::vector<uint8_t>(saved.begin(), saved.end()), expected);
  EXPECT_EQ(Entries(), QStringList{"shot.bmp"}) << "no temporary file is left behind";
}

TEST_F(PictureFileTest, TargetThatCannotBeCreatedIsReportedByName) {
  ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
  const QString targets[] = {dir.filePath("missing/shot.bmp"), dir.filePath("folder")};
  for (const QString& target : targets) {
    EXPECT_EQ(SavePictureFile(target, Picture()), "Cannot create file " + target);
  }
  EXPECT_EQ(Entries(), QStringList{"folder"});
  EXPECT_TRUE(QDir(dir.filePath("folder")).isEmpty());
}

// "Save..." onto a pipe named like a picture must not wait for a reader: a
// save that waited would never return here. A link to a regular file is
// still followed.
TEST_F(PictureFileTest, APipeIsRefusedAtOnceAndALinkToAFileIsSaved) {
  const QString pipe = dir.filePath("pipe.bmp");
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
  ASSERT_TRUE(QFile::link("pipe.bmp", dir.filePath("to-pipe.bmp")));
  for (const QString& target : {pipe, dir.filePath("to-pipe.bmp")}) {
    EXPECT_EQ(SavePictureFile(target, Diagonal()), "Cannot create file " + target);
  }

  // With a reader there, and room in the pipe for a whole picture, still
  // nothing is written into it.
  const int reader = ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  ASSERT_GE(::fcntl(reader, F_SETPIPE_SZ, 1 << 20), 1 << 20);
  EXPECT_EQ(SavePictureFile(pipe, Diagonal()), "Cannot create file " + pipe);
  char byte = 0;
  EXPECT_EQ(::read(reader, &byte, 1), 0) << "the pipe is empty and nobody writes to it";
  ::close(reader);

  WriteAll(dir.filePath("shot.bmp"), "old");
  ASSERT_TRUE(QFile::link("shot.bmp", dir.filePath("to-shot.bmp")));
  EXPECT_EQ(SavePictureFile(dir.filePath("to-shot.bmp"), Diagonal()), "");
  const QByteArray saved = ReadAll(dir.filePath("shot.bmp"));
  EXPECT_EQ(std::vector<uint8_t>(saved.begin(), saved.end()), EncodeBmp(Diagonal()));
  EXPECT_EQ(Entries(), (QStringList{"pipe.bmp", "shot.bmp", "to-pipe.bmp", "to-shot.bmp"}));
}

// A write that fails part-way (here: the process may not write files past
// 10 KB) must leave the old file exactly as it was, and nothing else.
TEST_F(PictureFileTest, WriteFailingPartWayKeepsTheOldFile) {
  const QString path = dir.filePath("keep.bmp");
  const QByteArray old = "an older picture";
  WriteAll(path, old);

  struct rlimit saved {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto oldHandler = signal(SIGXFSZ, SIG_IGN);  // get EFBIG instead of a signal
  struct rlimit small = saved;
  small.rlim_cur = 10000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const QString result = SavePictureFile(path, Diagonal());
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(result, "Stream write error");
  EXPECT_EQ(ReadAll(path), old);
  EXPECT_EQ(Entries(), QStringList{"keep.bmp"});
}

// The address space this process has mapped now, in bytes.
rlim_t MappedBytes() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  unsigned long pages = 0;
  if (statm) {
    if (std::fscanf(statm, "%lu", &pages) != 1) pages = 0;
    std::fclose(statm);
  }
  return static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
}

TEST_F(PictureFileTest, RunningOutOfMemorySaysSoAndKeepsTheOldFile) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer needs more address space than any limit leaves";
#endif
  const QString path = dir.filePath("keep.bmp");
  const QByteArray old = "an older picture";
  enum Outcome { kSaved, kToldOfMemory, kOtherError, kNoPicture };
  bool told = false;
  bool saved = false;
  const rlim_t mapped = MappedBytes();
  ASSERT_GT(mapped, 0u);
  // From just what is mapped upwards, until the save has room.
  for (rlim_t margin = 0; margin <= (512u << 20) && !saved; margin += 2u << 20) {
    SCOPED_TRACE(std::to_string(margin >> 20) + " MB above what was mapped");
    WriteAll(path, old);
    const int outcome = RunUnderLimit({RLIMIT_AS, mapped + margin}, [&]() -> int {
      std::optional<Picture> large;
      try {
        large.emplace(2048, 2048, 0x4B4B4B);
      } catch (const std::bad_alloc&) {
        return kNoPicture;
      }
      const QString result = SavePictureFile(path, *large);
      if (result.isEmpty()) return kSaved;
      return result.startsWith("Not enough memory to save the picture") ? kToldOfMemory : kOtherError;
    });
    if (outcome == kNoPicture) continue;
    ASSERT_TRUE(outcome == kSaved || outcome == kToldOfMemory) << outcome;
    if (outcome == kSaved) {
      EXPECT_EQ(ReadAll(path).size(), static_cast<qsizetype>(EncodeBmp(Picture(2048, 2048)).size()));
      saved = true;
    } else {
      EXPECT_EQ(ReadAll(path), old);
      told = true;
    }
    EXPECT_EQ(Entries(), QStringList{"keep.bmp"});
  }
  EXPECT_TRUE(told);
  EXPECT_TRUE(saved);
}

TEST_F(PictureFileTest, WritesThroughASymbolicLinkAndUnderTheLongestName) {
  ASSERT_TRUE(QDir(dir.path()).mkdir("pictures"));
  ASSERT_TRUE(QFile::link("pictures/latest.bmp", dir.filePath("latest.bmp")));
  const QString longest(255, QLatin1Char('n'));
  const std::vector<uint8_t> expected = EncodeBmp(Diagonal());
  for (const QString& name : {QStringLiteral("latest.bmp"), longest}) {
    EXPECT_EQ(SavePictureFile(dir.filePath(name), Diagonal()), "");
  }
  EXPECT_TRUE(QFileInfo(dir.filePath("latest.bmp")).isSymLink());
  for (const QString& written : {dir.filePath("pictures/latest.bmp"), dir.filePath(longest)}) {
    const QByteArray saved = ReadAll(written);
    EXPECT_EQ(std::vector<uint8_t>(saved.begin(), saved.end()), expected) << written.toStdString();
  }
  EXPECT_EQ(Entries(), (QStringList{"latest.bmp", longest, "pictures"}));
}

// Tried as an ordinary user: a read-only file is refused as a plain write
// would refuse it, and a writable file in a folder the user may not write to
// is written in place.
TEST_F(PictureFileTest, AnOrdinaryUserSavesWhereAPlainWriteCould) {
  if (const std::string why = OrdinaryUserUnavailable(); !why.empty()) GTEST_SKIP() << why;
  ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
  struct Case {
    const char* name;
    mode_t mode;
    QString expected;
  };
  const Case cases[] = {{"read-only.bmp", 0444, "Cannot create file " + dir.filePath("read-only.bmp")},
                        {"writable.bmp", 0644, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = dir.filePath(c.name);
    WriteAll(path, "old");
    const QByteArray encoded = QFile::encodeName(path);
    ASSERT_EQ(::chown(encoded.constData(), kOrdinaryUid, kOrdinaryGid), 0);
    ASSERT_EQ(::chmod(encoded.constData(), c.mode), 0);
    const std::optional<std::string> result = RunAsOrdinaryUser(
        [&] { return SavePictureFile(path, Diagonal()).toStdString(); });
    ASSERT_TRUE(result.has_value()) << "the child could not become nobody";
    EXPECT_EQ(*result, c.expected.toStdString());
    const std::vector<uint8_t> expected = c.expected.isEmpty() ? EncodeBmp(Diagonal())
                                                               : std::vector<uint8_t>{'o', 'l', 'd'};
    const QByteArray saved = ReadAll(path);
    EXPECT_EQ(std::vector<uint8_t>(saved.begin(), saved.end()), expected);
  }
  EXPECT_EQ(Entries(), (QStringList{"read-only.bmp", "writable.bmp"}));
}

}  // namespace

}  // namespace lumigrab

// Writing the BMP file: a save either puts the whole picture in place or
// leaves what was there, and says which way it went.
#include <signal.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "app/PictureFile.h"
#include "picture/Bmp.h"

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
    return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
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

}  // namespace

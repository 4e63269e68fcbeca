/*
 * Tests the real file of lines on a temporary folder: where appends land, and what is left when
 * one fails half way. The second test gets a real partial write from the system by capping the
 * file size of the process, with no faulty file layer in between.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QFile>
#include <QTemporaryDir>
#include <csignal>

#include "store/file_error.h"
#include "store/file_io.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

QByteArray contentOf(const QString& path) {
  QFile file(path);
  // The marker keeps a file that is not there from passing for an empty one.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

// Caps the size of every file this process writes, as a full disk would,
// until it goes.
class FileSizeCap {
 public:
  explicit FileSizeCap(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &before_);
    // By default this signal ends the process; ignored, it lets the write return an error.
    oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);  // the write fails instead
    rlimit capped = before_;
    // Only the soft limit is lowered, so the destructor may raise it again without privileges.
    capped.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &capped);
  }
  ~FileSizeCap() {
    setrlimit(RLIMIT_FSIZE, &before_);
    std::signal(SIGXFSZ, oldSignal_);
  }
  // A copy would restore the limit and the signal handler a second time.
  FileSizeCap(const FileSizeCap&) = delete;
  FileSizeCap& operator=(const FileSizeCap&) = delete;

 private:
  rlimit before_{};
  void (*oldSignal_)(int) = nullptr;
};

TEST(LineFile, AppendsAfterWhatTheFileHeldAndAfterACutOffLine) {
  QTemporaryDir folder;
  const QString path = folder.filePath("log");
  // Each append tells where its lines start.
  EXPECT_EQ(diskFileIo().openLines(path)->append("one\n", true), 0);
  const std::unique_ptr<LineFile> lines = diskFileIo().openLines(path);
  // "one\n" takes four bytes, so this line starts at 4 and the next at 8.
  EXPECT_EQ(lines->append("two\n", true), 4);
  EXPECT_EQ(lines->append("three\n", true), 8);
  EXPECT_EQ(contentOf(path), "one\ntwo\nthree\n");

  QFile cut(path);
  // Of 14 bytes 10 stay, which leaves "th" without a newline. The next append ends that line
  // first, so "four" starts at 11 and does not run into it.
  ASSERT_TRUE(cut.resize(10));
  EXPECT_EQ(diskFileIo().openLines(path)->append("four\n", true), 11);
  EXPECT_EQ(contentOf(path), "one\ntwo\nth\nfour\n");
}

TEST(LineFile, AWriteThatFailsHalfWayIsCutBackAndTheFileStaysUsable) {
  QTemporaryDir folder;
  const QString path = folder.filePath("log");
  const std::unique_ptr<LineFile> lines = diskFileIo().openLines(path);
  lines->append("kept\n", true);
  {
    // "kept\n" takes five bytes, so three of the sixteen new ones fit before the write fails;
    // those three must be cut off again.
    const FileSizeCap cap(8);
    EXPECT_THROW(lines->append("too long to fit\n", true), FileError);
  }
  EXPECT_EQ(contentOf(path), "kept\n");
  // The same open handle is used, now that the cap is gone.
  lines->append("next\n", true);
  EXPECT_EQ(contentOf(path), "kept\nnext\n");
}

}  // namespace
}  // namespace velaro::app::testing

/*
 * Checks the two tile caches, one holding images in memory and one holding files on disk, both
 * bounded by bytes and both dropping the least recently used tile first. Finding or reading a tile
 * counts as use, so the tests touch an old tile and then watch a different one go. The disk tests
 * also build a second cache on the same folder to see what survives a restart, and break the
 * folder to see that failures leave the counts right.
 */
#include "places/tile_cache.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

// Four bytes for each pixel make 256 * 256 * 4 = 262 144 bytes.
QImage tileImage() {
  QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::green);
  return image;
}

TEST(TileMemoryCacheTest, KeepsTheMostRecentlyUsedWithinItsBytes) {
  const qint64 one = tileImage().sizeInBytes();
  TileMemoryCache cache(3 * one);
  const TileId a{1, 0, 0}, b{1, 1, 0}, c{1, 0, 1}, d{1, 1, 1};
  cache.insert(a, tileImage());
  cache.insert(b, tileImage());
  cache.insert(c, tileImage());
  // This look-up changes the order from a, b, c to b, c, a, so the insert of d pushes out b.
  ASSERT_NE(cache.find(a), nullptr) << "a is now the most recent";
  cache.insert(d, tileImage());
  EXPECT_EQ(cache.find(b), nullptr) << "the least recent goes";
  EXPECT_NE(cache.find(a), nullptr);
  EXPECT_NE(cache.find(c), nullptr);
  EXPECT_NE(cache.find(d), nullptr);
  EXPECT_EQ(cache.count(), 3);
  EXPECT_EQ(cache.bytes(), 3 * one);
  cache.insert(d, tileImage());
  EXPECT_EQ(cache.bytes(), 3 * one) << "a replaced tile counts once";
  // One byte too small for a single tile.
  TileMemoryCache tiny(one - 1);
  tiny.insert(a, tileImage());
  EXPECT_EQ(tiny.find(a), nullptr) << "a tile over the whole bound is not kept";
  EXPECT_EQ(tiny.bytes(), 0);
}

class TileDiskCacheTest : public ::testing::Test {
 protected:
  // Spells out the folder layout on its own: tile {5, 1, 2} is the file 5/1/2.png.
  QString fileOf(const TileId& tile) const {
    return QStringLiteral("%1/%2/%3/%4.png").arg(folder.path()).arg(tile.z).arg(tile.x).arg(tile.y);
  }

  QTemporaryDir folder;
};

TEST_F(TileDiskCacheTest, EvictsTheLeastRecentFilesAndCountsWhatIsThere) {
  const TileId a{5, 1, 2}, b{5, 2, 2}, c{5, 3, 2};
  {
    // A bound of 25 bytes holds two files of 10. The third brings the sum to 30, so one goes and
    // 20 remain.
    TileDiskCache cache(folder.path(), 25);
    ASSERT_TRUE(cache.write(a, QByteArray(10, 'a')));
    ASSERT_TRUE(cache.write(b, QByteArray(10, 'b')));
    ASSERT_EQ(cache.read(a), QByteArray(10, 'a')) << "a is now the most recent";
    ASSERT_TRUE(cache.write(c, QByteArray(10, 'c')));
    EXPECT_FALSE(QFileInfo::exists(fileOf(b))) << "the least recent file is deleted";
    EXPECT_EQ(cache.read(b), std::nullopt);
    EXPECT_EQ(cache.bytes(), 20);
  }
  // Stray files and the files of a smaller bound at the next start.
  QFile stray(folder.path() + QStringLiteral("/5/notes.txt"));
  ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
  stray.close();
  // A new cache has no memory of past reads and orders files by their modification time. Setting a
  // back by a minute makes it clearly the older, and 15 bytes leave room for one file.
  QFile(fileOf(a)).setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
  TileDiskCache again(folder.path(), 15);
  EXPECT_EQ(again.count(), 1) << "the older of the two files went";
  EXPECT_EQ(again.read(c), QByteArray(10, 'c'));
  EXPECT_EQ(again.read(a), std::nullopt);
  EXPECT_TRUE(QFileInfo::exists(stray.fileName())) << "other files are not the cache's";
}

TEST_F(TileDiskCacheTest, AFailedWriteKeepsOutAndLosesNothing) {
  TileDiskCache cache(folder.path(), 1000);
  const TileId kept{3, 1, 1};
  ASSERT_TRUE(cache.write(kept, "old"));
  // A file where the tile's folder should be.
  QFile blocker(folder.path() + QStringLiteral("/4"));
  // A plain file with the name of the zoom folder keeps that folder from being created, so the
  // write must fail.
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  EXPECT_FALSE(cache.write({4, 0, 0}, "new"));
  EXPECT_EQ(cache.read({4, 0, 0}), std::nullopt);
  // Still the three bytes of "old"; the failed write was not counted.
  EXPECT_EQ(cache.bytes(), 3);
  // A tile file that vanished under the cache reads as absent.
  ASSERT_TRUE(QFile::remove(fileOf(kept)));
  // The read finds the file gone and drops its entry, so the count falls to zero.
  EXPECT_EQ(cache.read(kept), std::nullopt);
  EXPECT_EQ(cache.count(), 0);
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app

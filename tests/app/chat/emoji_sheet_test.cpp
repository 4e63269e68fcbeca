// A page of emoji drawn into one picture and kept in a cache folder, or made
// ahead for its first showing.
#include "chat/emoji_sheet.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include "chat/emoji_sheet_item.h"
#include "support/spin_until.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

constexpr int kSide = 36;

// How many pixels of the cell are not transparent.
int paintedIn(const QImage& sheet, const QRect& cell) {
  // QRect's bottom() and right() are the last pixels inside the cell, so both loops include them;
  // a 36-pixel cell gives 36 × 36 = 1296 pixels.
  int painted = 0;
  for (int y = cell.top(); y <= cell.bottom(); ++y) {
    for (int x = cell.left(); x <= cell.right(); ++x) painted += qAlpha(sheet.pixel(x, y)) > 0 ? 1 : 0;
  }
  return painted;
}

// Gives the bytes of a readable PNG, so a kept file can decode without error and still be wrong by
// its size alone.
QByteArray pngOf(QSize size) {
  QImage picture(size, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::red);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  picture.save(&buffer, "PNG");
  return png;
}

QStringList keptFiles(const QString& folder) { return QDir(folder).entryList(QDir::Files); }

TEST(EmojiSheet, DrawsEachEmojiInItsCellAndLeavesTheRestClear) {
  QStringList glyphs;
  // One full row plus one glyph, and the flag after it, puts the last glyph at index columns + 1,
  // which is row 1, column 1. Its cell therefore starts at (36, 36).
  for (int i = 0; i < kEmojiSheetColumns + 1; ++i) glyphs.append(QStringLiteral("😀"));
  glyphs.append(QStringLiteral("🇯🇵"));
  const QImage sheet = emojiSheet(glyphs, kSide, {});
  ASSERT_EQ(sheet.size(), QSize(kEmojiSheetColumns * kSide, 2 * kSide)) << "two rows for eighteen cells";
  EXPECT_EQ(emojiSheetCell(kEmojiSheetColumns + 1, kSide), QRect(kSide, kSide, kSide, kSide));
  for (qsizetype i = 0; i < glyphs.size(); ++i) {
    // The threshold is 36 × 36 / 4 = 324 painted pixels, enough to tell a drawn emoji from a blank
    // cell or a few stray marks.
    EXPECT_GT(paintedIn(sheet, emojiSheetCell(i, kSide)), kSide * kSide / 4) << i;
  }
  EXPECT_EQ(paintedIn(sheet, emojiSheetCell(glyphs.size(), kSide)), 0) << "the cell after the last";
  // The middle of the yellow face has far more red than blue, while a black or grey outline has
  // about equal amounts of both.
  const QRgb centre = sheet.pixel(emojiSheetCell(0, kSide).center());
  EXPECT_GT(qRed(centre), qBlue(centre) + 60) << "drawn in the colour font, not in outline";
}

TEST(EmojiSheet, IsKeptInTheFolderAndDrawnAgainWhenTheFileIsBrokenOrOfAnotherPage) {
  const QTemporaryDir folder;
  const QStringList glyphs{QStringLiteral("😀"), QStringLiteral("❤️"), QStringLiteral("👍🏽")};
  // This first call finds an empty folder, so it has to draw and leave the single file; the next
  // call with the same glyphs and side must equal it.
  const QImage drawn = emojiSheet(glyphs, kSide, folder.path());
  const QStringList kept = keptFiles(folder.path());
  ASSERT_EQ(kept.size(), 1);
  const QString path = QDir(folder.path()).filePath(kept.first());
  EXPECT_EQ(emojiSheet(glyphs, kSide, folder.path()), drawn) << "read back as drawn";

  const struct {
    const char* what;
    QByteArray bytes;
  } broken[] = {
      {"not a picture", "not a picture"},
      {"empty", {}},
      {"a picture of another size", pngOf(QSize(8, 8))},
  };
  for (const auto& one : broken) {
    QFile file(path);
    // Truncating drops the kept picture entirely, and the file is closed before the sheet is asked
    // for again, so the bytes are on disk by then.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(one.bytes);
    file.close();
    EXPECT_EQ(emojiSheet(glyphs, kSide, folder.path()), drawn) << one.what;
    // The file itself must be replaced too, not just the returned picture. The conversion is
    // needed because a PNG may load in another pixel format, and images of different formats do
    // not compare equal.
    EXPECT_EQ(QImage(path).convertToFormat(QImage::Format_ARGB32_Premultiplied), drawn)
        << one.what << ": kept again";
  }

  // One call changes the glyphs and the other the side, 72 instead of 36, so two new files join
  // the first and make three.
  emojiSheet(QStringList{QStringLiteral("😀")}, kSide, folder.path());
  emojiSheet(glyphs, 2 * kSide, folder.path());
  EXPECT_EQ(keptFiles(folder.path()).size(), 3) << "each page and size has a file of its own";
}

TEST(EmojiSheet, APagePreparedAheadShowsAtOnceAndIsKeptForItsPageAndSizeOnly) {
  const QTemporaryDir folder;
  const QStringList glyphs{QStringLiteral("😀"), QStringLiteral("😁"), QStringLiteral("🥲")};
  // The side comes from the panel's emoji size and the screen's pixel ratio, so that the item
  // below looks for the same picture that is prepared here.
  const int side = emojiSheetSide(EmojiSheetItem::kPanelEmojiSize, qGuiApp->devicePixelRatio());
  prepareEmojiSheet(glyphs, side, folder.path());
  // The picture is not ready when prepareEmojiSheet returns, so the test polls until it is there;
  // comparing earlier could meet a null image.
  velaro::testing::spinUntil([&] { return !preparedEmojiSheet(glyphs, side).isNull(); });
  EXPECT_EQ(preparedEmojiSheet(glyphs, side), emojiSheet(glyphs, side, {}));
  EXPECT_TRUE(preparedEmojiSheet(glyphs, 2 * side).isNull()) << "another size";
  EXPECT_TRUE(preparedEmojiSheet(glyphs.mid(1), side).isNull()) << "another page";

  EmojiSheetItem shown;
  shown.setGlyphs(glyphs);
  // Checked straight after setGlyphs, with no waiting in between, so a picture that arrived later
  // would fail here.
  EXPECT_TRUE(shown.drawn()) << "the prepared picture, without a trip to a pool thread";
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app

// The recovery-phrase image: where its parts go and what the PNG holds.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>

#include "screens/onboarding/mnemonic_image.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// Pins the geometry of the recovery-phrase picture and then checks the rendered PNG against it.
// The first test compares mnemonicImageLayout() with positions worked out by hand for several word
// counts. The second decodes the output of renderMnemonicImage() and samples bands and points
// taken from those same positions, so a change to the layout has to be carried into both. Text is
// recognised by its colour, not read.
constexpr double kTileWidth = 306.6666666666667;
// A 1080 wide picture less two margins of 64 and two gaps of 16 leaves 920, a third of which is
// the tile width of 306.67. One more gap of 16 gives the step of 322.67 between columns.
constexpr double kColumnStep = 322.6666666666667;

QList<QString> someWords(int count) {
  QList<QString> words;
  for (int i = 0; i < count; ++i) words.append(i % 2 ? QStringLiteral("abandon") : QStringLiteral("zoo"));
  return words;
}

// Whether some pixel of the rows is near the colour.
bool rowsHoldColour(const QImage& image, int top, int bottom, QRgb colour) {
  // The bottom row is excluded and one matching pixel is enough. The tolerance of 23 per channel
  // allows for smoothed glyph edges, which mix the text colour with the background.
  for (int y = top; y < bottom; ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb pixel = image.pixel(x, y);
      if (std::abs(qRed(pixel) - qRed(colour)) < 24 && std::abs(qGreen(pixel) - qGreen(colour)) < 24 &&
          std::abs(qBlue(pixel) - qBlue(colour)) < 24)
        return true;
    }
  }
  return false;
}

// Demands pure white with no tolerance, so even a faint glyph edge in the band fails.
bool rowsAreWhite(const QImage& image, int top, int bottom) {
  for (int y = top; y < bottom; ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) != qRgb(255, 255, 255)) return false;
    }
  }
  return true;
}

TEST(MnemonicImageLayout, PutsTheWordsInThreeColumnsUnderTheTitleAndTheWarningBelow) {
  // Rows are 112 apart and 96 high from 244 on. For 24 words, 8 rows end at 244 + 8 * 112 - 16 =
  // 1124, the warning starts 40 lower at 1164 and the picture ends 174 below that at 1338. A 25th
  // word opens a ninth row and adds 112. The note changes no height.
  const struct {
    qsizetype words;
    bool note;
    int height;
    double warningTop;
  } cases[] = {
      {24, false, 1338, 1164},
      {24, true, 1338, 1164},
      {1, false, 554, 380},
      {25, false, 1450, 1276},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.words << " words, note " << c.note);
    const MnemonicImageLayout layout = mnemonicImageLayout(c.words, c.note);
    EXPECT_EQ(layout.width, 1080);
    EXPECT_EQ(layout.height, c.height);
    EXPECT_EQ(layout.title, QPointF(64, 64));
    EXPECT_EQ(layout.note, c.note ? std::optional(QPointF(64, 148)) : std::nullopt);
    EXPECT_DOUBLE_EQ(layout.warning.x(), 64);
    EXPECT_DOUBLE_EQ(layout.warning.y(), c.warningTop);
    ASSERT_EQ(layout.tiles.size(), c.words);
    for (qsizetype i = 0; i < c.words; ++i) {
      const MnemonicImageLayout::Tile& tile = layout.tiles[i];
      // Words fill row by row: i = 4 is column 1 of row 1, at left 386.67 and top 356.
      const double left = 64 + static_cast<double>(i % 3) * kColumnStep;
      const double top = 244 + static_cast<double>(i / 3) * 112;
      EXPECT_DOUBLE_EQ(tile.box.left(), left) << i;
      EXPECT_DOUBLE_EQ(tile.box.top(), top) << i;
      EXPECT_DOUBLE_EQ(tile.box.width(), kTileWidth) << i;
      EXPECT_DOUBLE_EQ(tile.box.height(), 96) << i;
      EXPECT_EQ(tile.number, QPointF(left + 24, top + 30)) << i;
      EXPECT_EQ(tile.word, QPointF(left + 78, top + 24)) << i;
    }
  }
  // The last column ends at the right margin.
  EXPECT_DOUBLE_EQ(mnemonicImageLayout(24, false).tiles[2].box.right(), 1080 - 64);
}

TEST(MnemonicImageLayout, ThePictureHoldsTheTilesTheWarningAndTheNoteOnlyWhenThereIsOne) {
  for (const QString& note : {QString(), QStringLiteral("家里的电脑")}) {
    SCOPED_TRACE(note.toStdString());
    QImage image;
    ASSERT_TRUE(image.loadFromData(renderMnemonicImage(someWords(24), note), "PNG"));
    EXPECT_EQ(image.size(), QSize(1080, 1338));
    EXPECT_TRUE(rowsHoldColour(image, 64, 130, qRgb(0x1F, 0x23, 0x29))) << "the title";
    // Compared with !note.isEmpty(), so the colour must be there with a note and absent without
    // one.
    EXPECT_EQ(rowsHoldColour(image, 148, 200, qRgb(0x64, 0x6A, 0x73)), !note.isEmpty()) << "the note";
    if (note.isEmpty()) {
      EXPECT_TRUE(rowsAreWhite(image, 140, 244));
    }
    EXPECT_TRUE(rowsHoldColour(image, 1164, 1210, qRgb(0xD5, 0x49, 0x41))) << "the warning";
    EXPECT_TRUE(rowsAreWhite(image, 1124, 1164)) << "between the grid and the warning";
    EXPECT_TRUE(rowsAreWhite(image, 1260, 1338)) << "below the warning";
    // The layout without a note serves both pictures, since a note does not move the tiles.
    for (const MnemonicImageLayout::Tile& tile : mnemonicImageLayout(24, false).tiles) {
      // Right of the word's room, inside the rounded corners.
      const QPoint fill(static_cast<int>(tile.box.right()) - 8, static_cast<int>(tile.box.center().y()));
      EXPECT_EQ(image.pixel(fill), qRgb(0xEE, 0xEF, 0xF1));
      // Eight pixels left of a tile lies in the 16 wide gap, or in the margin for the first
      // column.
      EXPECT_EQ(image.pixel(static_cast<int>(tile.box.left()) - 8, fill.y()), qRgb(255, 255, 255));
      // The number starts 24 into the tile and the word 78, so a box 48 wide ends at 72 and holds
      // no part of the word. Rows count from 0 because copy() gives an image of its own.
      const QRect number(QPointF(tile.number).toPoint(), QSize(48, 36));
      EXPECT_TRUE(rowsHoldColour(image.copy(number), 0, 36, qRgb(0x8F, 0x95, 0x9E))) << "its number";
    }
  }
}

}  // namespace
}  // namespace velaro::app::testing

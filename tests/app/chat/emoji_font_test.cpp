// One-line texts cut to a width with their emoji in the colour font.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>
#include <QTextLayout>

#include "chat/emoji_font.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

// Widths depend on the font, so both the expected widths and the calls under test take this same
// 14-pixel font.
QFont textFont() {
  QFont font;
  font.setPixelSize(14);
  return font;
}

qreal widthOf(const QString& text) { return EmojiFont::lineWidth(text, textFont()); }

TEST(EmojiFont, FindsTheEmojiButNotLoneDigitsOrSigns) {
  // Positions count UTF-16 units. The three characters before the heart fill 0 to 2, and the
  // heart, U+FE0F, the joiner and the two-unit flame make 1+1+1+2 = 5, so the range covers 3 to 7.
  // The star sits at 8, and thumb plus skin tone take 2+2 = 4 units from 9.
  const QList<QTextLayout::FormatRange> ranges = EmojiFont::ranges(QStringLiteral("好1#❤️‍🔥*👍🏽"));
  ASSERT_EQ(ranges.size(), 2);
  EXPECT_EQ(ranges[0].start, 3);
  EXPECT_EQ(ranges[0].length, 5);
  EXPECT_EQ(ranges[1].start, 9);
  EXPECT_EQ(ranges[1].length, 4);
  EXPECT_EQ(ranges[0].format.fontFamilies().toStringList(), QStringList{EmojiFont::family});
  // Without merging Qt may not borrow glyphs from another font, so the range stays in the named
  // family.
  EXPECT_EQ(ranges[0].format.fontStyleStrategy(), QFont::NoFontMerging);
  EXPECT_TRUE(EmojiFont::ranges(QStringLiteral("Hello 123 #*")).isEmpty());
}

TEST(EmojiFont, CutsAfterWholeCharactersToTheWidth) {
  const QString joined = QStringLiteral("❤️‍🔥");
  const QString text = QStringLiteral("你好") + joined + joined + QStringLiteral("abc");
  const qreal ellipsis = QFontMetricsF(textFont()).horizontalAdvance(QStringLiteral("…"));
  const QString twoAndOne = QStringLiteral("你好") + joined;
  // Right to left, its start lies at the right: the cut still keeps the start.
  const QString arabic = QStringLiteral("رد على Bob: 大家好，周六的活动定在上午十点");
  const QString arabicStart = QStringLiteral("رد على Bob: 大家");
  struct Case {
    const char* what;
    QString text;
    qreal width;
    QString expected;
  };
  // Widths are measured, not fixed, so the cases hold for whatever fonts are installed. The
  // one-pixel margins absorb rounding; two pixels too few for the first joined emoji must drop all
  // five of its units. Even width 0 still gives the ellipsis.
  const Case cases[] = {
      {"fits", text, widthOf(text) + 1, text},
      {"cut after a whole joined emoji", text, widthOf(twoAndOne) + ellipsis + 1, twoAndOne + QStringLiteral("…")},
      {"never inside the joined emoji", text, widthOf(twoAndOne) + ellipsis - 2,
       QStringLiteral("你好…")},
      {"no room at all", text, 0, QStringLiteral("…")},
      {"only the first line", QStringLiteral("第一行\n第二行"), 1000, QStringLiteral("第一行…")},
      {"right to left, from its start", arabic, widthOf(arabicStart) + ellipsis + 1, arabicStart + QStringLiteral("…")},
  };
  for (const Case& c : cases) EXPECT_EQ(EmojiFont::elided(c.text, textFont(), c.width), c.expected) << c.what;
}

}  // namespace
}  // namespace velaro::app

/*
 * Checks how a number of album messages is spread over at most four tiles, and which caption an
 * album shows.
 */
#include "chat_format/album_grid.h"

#include <gtest/gtest.h>

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

TEST(AlbumGrid, AtMostFourTilesTheLastStandingForTheRest) {
  struct Row {
    qsizetype count;
    QList<qsizetype> more;  // per tile
  };
  for (const Row& row : {Row{1, {0}}, Row{2, {0, 0}}, Row{3, {0, 0, 0}}, Row{4, {0, 0, 0, 0}},
                         Row{5, {0, 0, 0, 2}}, Row{12, {0, 0, 0, 9}}}) {
    QList<qsizetype> more;
    QList<qsizetype> opens;
    for (const AlbumTile& tile : albumTiles(row.count)) {
      more.append(tile.more);
      opens.append(tile.index);
    }
    // The count on the last tile includes the message that tile itself opens: 5 messages give 2
    // (the fourth and the fifth), 12 give 9, while 4 give 0.
    EXPECT_EQ(more, row.more) << row.count << " messages";
    QList<qsizetype> expected;
    for (qsizetype i = 0; i < row.more.size(); ++i) expected.append(i);
    EXPECT_EQ(opens, expected) << "the fourth tile opens the fourth message";
  }
}

// Without media the caption argument is ignored, so the message has no caption to offer at all.
models::Message withCaption(const char* caption, bool media = true) {
  models::Message::Fields fields{.id = "m"};
  if (media) fields.media = MediaInfo{.kind = "image", .caption = QString::fromUtf8(caption)};
  return models::Message(fields);
}

TEST(AlbumGrid, TheCaptionIsTheFirstThatIsNotBlank) {
  // Blank means empty or only whitespace, and the caption found is returned trimmed.
  EXPECT_EQ(albumCaption({withCaption(""), withCaption("  \n "), withCaption("  海边  "), withCaption("later")}),
            QStringLiteral("海边"));
  EXPECT_EQ(albumCaption({withCaption("", false), withCaption("")}), QString());
}

}  // namespace
}  // namespace velaro::app

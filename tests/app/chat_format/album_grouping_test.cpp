/*
 * Checks how neighbouring pictures and videos of one sender fold into album rows, and how messages
 * are then found again in those rows. Each test message is built from a short id that spells out
 * its sender, kind and flags, so a case reads as a list of ids with times. Cases are written
 * oldest first, turned round for the grouping, and compared with the rows it returns.
 */
#include "chat_format/album_grouping.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

using namespace std::chrono_literals;

const models::Time kStart = models::timeFromSeconds(1'700'000'000);

// A message id carries how it is made: "m…" mine, "t…" theirs, then
// "i" image, "v" video, "f" file, "x" text, then optional "r" (a reply),
// "s" (a sticker), "n" (a notice), "b" (burning).
struct Spec {
  // The second character decides the kind, so an id needs at least two. The flag letters are
  // looked for anywhere in the id, so "mir2" is my image that is also a reply, and a stray flag
  // letter would change the message.
  QString id;
  std::chrono::seconds at;
};

// The id doubles as the text. Only incoming messages get a sender, and a text carries no media.
models::Message made(const Spec& spec) {
  const QString& id = spec.id;
  models::Message::Fields fields{.id = id, .out = id.startsWith('m'), .at = kStart + spec.at, .text = id};
  if (!fields.out) fields.from = QStringLiteral("peer");
  const QChar kind = id.at(1);
  if (kind != 'x') {
    MediaInfo media;
    media.kind = kind == 'i' ? "image" : kind == 'v' ? "video" : "file";
    media.sticker = id.contains('s');
    fields.media = media;
  }
  if (id.contains('r')) fields.reply = QStringLiteral("earlier");
  if (id.contains('n')) fields.notice = QStringLiteral("notice");
  if (id.contains('b')) fields.burnTtl = 10;
  return models::Message(fields);
}

// Oldest first in, rows as the chat lists them (newest first), each row's
// ids as the row holds them.
QList<QStringList> rowsOf(const QList<Spec>& oldestFirst) {
  QList<models::Message> newestFirst;
  // Prepending turns the oldest-first case into the newest-first list that the grouping is given.
  for (const Spec& spec : oldestFirst) newestFirst.prepend(made(spec));
  QList<QStringList> rows;
  for (const ChatItem& row : groupAlbums(newestFirst)) {
    QStringList ids;
    for (const models::Message& message : row.messages) ids << message.id();
    // Checked on each row of each case: the album flag is set exactly when a row holds four
    // messages or more.
    EXPECT_EQ(row.album, ids.size() >= 4);
    rows << ids;
  }
  return rows;
}

struct Case {
  const char* name;
  QList<Spec> messages;  // oldest first
  QList<QStringList> rows;
};

// Makes a failing parameter print its name instead of raw bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class AlbumGroupingTest : public ::testing::TestWithParam<Case> {};

TEST_P(AlbumGroupingTest, FoldsRunsOfFourOrMore) { EXPECT_EQ(rowsOf(GetParam().messages), GetParam().rows); }

// Rows are expected newest first, but the ids within an album oldest first. The gap counts between
// neighbours and 300 seconds still joins: images at 0, 300, 600 and 900 fold although the ends are
// 900 seconds apart, while 120 to 421 is 301 seconds and starts a new run. A run cut below four
// falls back to single rows.
INSTANTIATE_TEST_SUITE_P(
    Cases, AlbumGroupingTest,
    ::testing::Values(
        Case{"FiveImagesAMinuteApart",
             {{"mi1", 0s}, {"mi2", 60s}, {"mi3", 120s}, {"mi4", 180s}, {"mi5", 240s}},
             {{"mi1", "mi2", "mi3", "mi4", "mi5"}}},
        Case{"ThreeStaySingleAndAGapStartsAnewRun",
             {{"mi1", 0s}, {"mi2", 60s}, {"mi3", 120s}, {"mi4", 421s}},
             {{"mi4"}, {"mi3"}, {"mi2"}, {"mi1"}}},
        Case{"AReplyBreaksTheRun",
             {{"mi1", 0s}, {"mir2", 10s}, {"mi3", 20s}, {"mi4", 30s}},
             {{"mi4"}, {"mi3"}, {"mir2"}, {"mi1"}}},
        Case{"TwoSendersInterleavedNeverFold",
             {{"mi1", 0s}, {"ti2", 1s}, {"mi3", 2s}, {"ti4", 3s}, {"mi5", 4s}, {"ti6", 5s}, {"mi7", 6s}, {"ti8", 7s}},
             {{"ti8"}, {"mi7"}, {"ti6"}, {"mi5"}, {"ti4"}, {"mi3"}, {"ti2"}, {"mi1"}}},
        Case{"ExactlyThreeHundredSecondsApartStillFold",
             {{"mi1", 0s}, {"mv2", 300s}, {"mi3", 600s}, {"mi4", 900s}},
             {{"mi1", "mv2", "mi3", "mi4"}}},
        Case{"TheirVideoClosesMyRun",
             {{"mi1", 0s}, {"mi2", 1s}, {"mi3", 2s}, {"tv4", 3s}, {"mi5", 4s}},
             {{"mi5"}, {"tv4"}, {"mi3"}, {"mi2"}, {"mi1"}}},
        Case{"StickersNoticesBurningAndFilesNeverJoin",
             {{"mi1", 0s}, {"mis2", 1s}, {"min3", 2s}, {"mib4", 3s}, {"mf5", 4s}, {"mx6", 5s}},
             {{"mx6"}, {"mf5"}, {"mib4"}, {"min3"}, {"mis2"}, {"mi1"}}},
        Case{"ATextBetweenTwoAlbumsKeepsThemApart",
             {{"ti1", 0s}, {"ti2", 1s}, {"ti3", 2s}, {"ti4", 3s}, {"tx5", 4s},
              {"tv6", 5s}, {"ti7", 6s}, {"ti8", 7s}, {"ti9", 8s}},
             {{"tv6", "ti7", "ti8", "ti9"}, {"tx5"}, {"ti1", "ti2", "ti3", "ti4"}}}),
    [](const ::testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

// Four images from one sender, a second apart, would otherwise fold into one row. Here the key
// differs for each message, so no two share a run and four rows remain.
TEST(AlbumGroupingTest, ACallerKeyKeepsMessagesOutOfAlbums) {
  QList<models::Message> newestFirst;
  for (int i = 4; i >= 1; --i) newestFirst << made({QStringLiteral("ti%1").arg(i), std::chrono::seconds(i)});
  const auto ownKey = [](const models::Message& message) { return QStringLiteral("blocked ") + message.id(); };
  EXPECT_EQ(groupAlbums(newestFirst, ownKey).size(), 4);
}

TEST(AlbumGroupingTest, PositionsMapEveryMessageToItsRowAnchorAndIndex) {
  QList<models::Message> newestFirst;
  for (const Spec& spec : QList<Spec>{{"mi1", 0s}, {"mi2", 1s}, {"mi3", 2s}, {"mi4", 3s}, {"mx5", 4s}})
    newestFirst.prepend(made(spec));
  const ItemPositions positions = itemPositions(groupAlbums(newestFirst));
  ASSERT_EQ(positions.size(), 5);
  // Rows count from the newest, so the text sent last is row 0 and its own anchor.
  EXPECT_EQ(positions.value("mx5"), std::pair(QStringLiteral("mx5"), qsizetype{0}));
  // The four images share row 1, and the anchor for each of them is the oldest, "mi1".
  for (const char* id : {"mi1", "mi2", "mi3", "mi4"})
    EXPECT_EQ(positions.value(id), std::pair(QStringLiteral("mi1"), qsizetype{1})) << id;
}

}  // namespace
}  // namespace velaro::app

/*
 * Checks the short texts shown for a favorite and the messages it is opened as. Favorites are
 * built in memory with just the fields a case needs, and times are passed in, so the results do
 * not depend on the day of the run. The expected strings fix the fallbacks: a caption or name
 * where there is one, otherwise a word for the kind.
 */
#include "favorites/favorite_texts.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include "favorites/favorite_opening.h"

namespace velaro::app::favorites {
namespace VELARO_FILE_SCOPE {

using models::FavItem;
using models::FavKind;

// The time is built in the machine's own zone because the labels speak of local days. A fixed UTC
// time could fall on the neighbouring day in some zones.
models::Time localTime(int year, int month, int day, int hour = 12) {
  const QDateTime at(QDate(year, month, day), QTime(hour, 0));
  return models::timeFromMilliseconds(at.toMSecsSinceEpoch());
}

models::FavMedia mediaNamed(const QString& name, const QString& url = QStringLiteral("u1")) {
  MediaInfo info;
  info.kind = QStringLiteral("image");
  info.url = url;
  info.name = name;
  return {.info = info, .file = url + QStringLiteral("-copy")};
}

TEST(FavoriteTexts, DatesAreTodayYesterdayOrTheDay) {
  const models::Time now = localTime(2024, 3, 7, 0);
  // The day decides, not the distance: 23:00 is still today when now is 01:00, though it lies 22
  // hours ahead. In the next check 23:00 is yesterday, one hour before midnight.
  EXPECT_EQ(favDateLabel(localTime(2024, 3, 7, 23), localTime(2024, 3, 7, 1)), "今天");
  EXPECT_EQ(favDateLabel(localTime(2024, 3, 6, 23), now), "昨天");
  EXPECT_EQ(favDateLabel(localTime(2024, 3, 5), now), "2024年3月5日");
  EXPECT_EQ(favDateLabel(localTime(2024, 3, 8), now), "2024年3月8日") << "a date after today";
}

TEST(FavoriteTexts, TheLinkDomainIsTheFirstLinksHostWithoutWww) {
  EXPECT_EQ(favLinkDomain("see https://www.example.org/a and https://other.net"), "example.org");
  // The full stop at the end belongs to the sentence and must not disturb the host, and a
  // subdomain other than www is kept.
  EXPECT_EQ(favLinkDomain("https://sub.example.org/path."), "sub.example.org");
  EXPECT_EQ(favLinkDomain("no link here"), "");
}

TEST(FavoriteTexts, EachKindHasItsOneLineSummary) {
  // The summary has to pass over the image block and drop the zero-width space and blanks around
  // the first text, which leaves "first". The list block after it is not used.
  models::NoteDoc note{.blocks = {models::NoteBlock::image("f", 1, 1, {}),
                                  models::NoteBlock::textBlock(models::NoteBlockType::p, QStringLiteral("\u200b first ")),
                                  models::NoteBlock::textBlock(models::NoteBlockType::ul, "second")}};
  const struct {
    FavItem item;
    QString summary;
  } cases[] = {
      {{.kind = FavKind::text, .text = " two\nlines "}, "two lines"},
      {{.kind = FavKind::image, .text = "  "}, "图片"},
      {{.kind = FavKind::video, .text = " caption "}, "caption"},
      {{.kind = FavKind::album, .media = {mediaNamed("a"), mediaNamed("b"), mediaNamed("c")}}, "相册 · 3"},
      {{.kind = FavKind::file, .media = {mediaNamed("report.pdf")}}, "report.pdf"},
      {{.kind = FavKind::audio}, "语音"},
      {{.kind = FavKind::location}, "位置"},
      {{.kind = FavKind::location, .loc = LocationInfo{.name = "Harbour"}}, "Harbour"},
      {{.kind = FavKind::note, .note = note}, "first"},
      {{.kind = FavKind::note, .note = models::NoteDoc{.blocks = {models::NoteBlock::audio(5, "v")}}}, "笔记"},
  };
  for (const auto& item : cases) EXPECT_EQ(favSummary(item.item), item.summary);
}

TEST(FavoriteTexts, TheOriginNamesTheChatOnlyWhenItIsNotTheSender) {
  const models::Time now = localTime(2024, 3, 7);
  FavItem item{.createdAt = localTime(2024, 3, 7)};
  EXPECT_EQ(favOriginLine(item, now), "今天");
  item.source = models::FavSource{.senderName = "Ann", .chatName = "Ann"};
  EXPECT_EQ(favOriginLine(item, now), "Ann · 今天");
  item.source->chatName = "Walkers";
  EXPECT_EQ(favOriginLine(item, now), "Ann · Walkers · 今天");
}

TEST(FavoriteOpening, DisplayMessagesAreOnePerMediaItem) {
  FavItem item{.id = "fav", .createdAt = localTime(2024, 1, 1), .media = {mediaNamed("a", "u1"), mediaNamed("b", "u2")}};
  QList<models::Message> shown = favMessages(item);
  ASSERT_EQ(shown.size(), 2);
  // The suffix is the item's index counted from 0, so the second of two media gets "fav#1".
  EXPECT_EQ(shown[1].id(), "fav#1");
  EXPECT_EQ(shown[1].media()->url, "u2");
  EXPECT_FALSE(shown[1].out());
  EXPECT_EQ(shown[0].at(), item.createdAt) << "without a source, the favorite's own time";
  item.source = models::FavSource{.sentAt = localTime(2023, 5, 5)};
  // With a source, the time the message was sent takes the place of the time it was saved.
  EXPECT_EQ(favMessages(item)[0].at(), item.source->sentAt);
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::favorites

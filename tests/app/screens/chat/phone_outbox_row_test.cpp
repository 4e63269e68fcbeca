// The phone's upload rows: the tiles, their rings and marks, and what a tap
// on a tile offers and does.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "fake_media_outbox.h"
#include "screens/chat/phone_outbox_row.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using media::OutboxItem;
using media::OutboxState;

// An uploading item may have no progress yet, so state and progress are set independently.
OutboxItem picture(const QString& id, OutboxState state = OutboxState::queued,
                   std::optional<double> progress = std::nullopt) {
  return {.id = id, .name = id + ".jpg", .mime = "image/jpeg", .size = 1000, .state = state, .progress = progress};
}

OutboxItem failed(const QString& id) { return picture(id, OutboxState::failed); }

// Encodes a real PNG because the layout takes the proportions from the decoded thumbnail. The
// pixels are never filled in, as only the width and height matter to these tests.
QByteArray png(int width, int height) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImage(width, height, QImage::Format_RGB32).save(&buffer, "PNG");
  return bytes;
}

TEST(PhoneOutboxRow, OneUploadIs220WideItsHeightFollowingItsThumbnail) {
  struct Case {
    const char* name;
    QByteArray thumb;
    std::optional<double> aspect;
    double height;
  };
  // The height is 220 * thumbnail height / thumbnail width, held between 110 and 280. A 40 by 20
  // picture gives 110, an 80 by 10 one would give 27.5 and is raised to 110, and a 10 by 40 one
  // would give 880 and is cut to 280. Without a picture that decodes the height is 165, even when
  // the item states an aspect.
  const Case cases[] = {
      {"no thumbnail", {}, 2.0, 165},
      {"a landscape thumbnail", png(40, 20), 2.0, 110},
      {"a very wide one is held at 110", png(80, 10), std::nullopt, 110},
      {"a tall one is held at 280", png(10, 40), std::nullopt, 280},
      {"a square one", png(30, 30), std::nullopt, 220},
      {"bytes that are no picture", QByteArray("not a picture"), std::nullopt, 165},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OutboxItem item = picture("p");
    item.thumb = c.thumb;
    item.aspect = c.aspect;
    const PhoneOutboxLayout layout = phoneOutboxLayout({item});
    EXPECT_EQ(layout.width, 220);
    EXPECT_EQ(layout.height, c.height);
    ASSERT_EQ(layout.tiles.size(), 1);
    EXPECT_EQ(layout.tiles[0].statusSize, 48);
  }
}

TEST(PhoneOutboxRow, TheRingShowsTheWholePercentOrSpinsWhileQueued) {
  struct Case {
    OutboxItem item;
    QString percent;
    std::optional<double> progress;
  };
  // The percent is cut to a whole number, so 0.999 stays at 99% and 100% appears only at the end.
  // Progress above 1 is held at 1.0. An upload without known progress looks like a queued one: no
  // text and no value, which makes the ring spin.
  const Case cases[] = {
      {picture("q"), "", std::nullopt},
      {picture("u", OutboxState::uploading, 0.999), "99%", 0.999},
      {picture("d", OutboxState::uploading, 1.0), "100%", 1.0},
      {picture("o", OutboxState::uploading, 1.7), "100%", 1.0},
      {picture("s", OutboxState::uploading), "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item.id.toStdString());
    const PhoneOutboxTile tile = phoneOutboxLayout({c.item}).tiles.first();
    EXPECT_EQ(tile.percent, c.percent);
    EXPECT_EQ(tile.progress, c.progress);
    EXPECT_FALSE(tile.failed);
  }
  const PhoneOutboxLayout broken = phoneOutboxLayout({failed("f")});
  EXPECT_TRUE(broken.tiles[0].failed);
  EXPECT_EQ(broken.label, "发送失败");
}

TEST(PhoneOutboxRow, TheFourthTileOfFiveOrMoreStandsForTheRestWithBothMarks) {
  // Four items still get a tile each, so the fourth holds a single id and counts nothing.
  const PhoneOutboxLayout four = phoneOutboxLayout({picture("1"), picture("2"), picture("3"), picture("4")});
  ASSERT_EQ(four.tiles.size(), 4);
  EXPECT_TRUE(four.album);
  EXPECT_EQ(four.height, 220);
  EXPECT_EQ(four.tiles[3].ids, QStringList{"4"});
  EXPECT_EQ(four.tiles[3].more, 0);
  EXPECT_EQ(four.tiles[3].statusSize, 40);

  // From five items on, the fourth tile holds the ids of all items from the fourth. Its count
  // includes the fourth item itself, so five uploads give 2, unlike the cell count in
  // OutboxRowLayout. One queued and one failed item behind the tile bring up both marks, and its
  // veil is darker than that of a plain tile.
  const PhoneOutboxLayout five = phoneOutboxLayout({picture("1"), picture("2"), picture("3"), picture("4"), failed("5")});
  ASSERT_EQ(five.tiles.size(), 4);
  const PhoneOutboxTile& rest = five.tiles[3];
  EXPECT_EQ(rest.ids, (QStringList{"4", "5"}));
  EXPECT_EQ(rest.more, 2);
  EXPECT_EQ(rest.veil, 0.45);
  EXPECT_TRUE(rest.sendingMark);
  EXPECT_TRUE(rest.failedMark);
  EXPECT_EQ(five.tiles[0].veil, 0.15);

  // Nine items leave 9 - 3 = 6 behind the last tile. None of them failed, so that mark stays off.
  QList<OutboxItem> nine;
  for (int i = 0; i < 9; ++i) nine.append(picture(QString::number(i)));
  EXPECT_EQ(phoneOutboxLayout(nine).tiles[3].more, 6);
  EXPECT_FALSE(phoneOutboxLayout(nine).tiles[3].failedMark);
}

TEST(PhoneOutboxRow, ATapOffersRetryForWhatFailedOrCancelsWhatIsStillSending) {
  // Tiles 0 to 2 stand for one item each and tile 3 for items 4, 5 and 6. Two of those failed, so
  // the menu narrows its ids to 4 and 5, and a retry or delete leaves the sending 6 alone. An
  // index beyond the tiles gives an empty menu.
  const chat::OutboxRow row{picture("1"), failed("2"), picture("3"), failed("4"), failed("5"), picture("6")};
  struct Case {
    const char* name;
    int tile;
    QStringList ids;
    QStringList labels;
  };
  const Case cases[] = {
      {"one sending", 0, {"1"}, {"取消发送"}},
      {"one failed", 1, {"2"}, {"重试", "删除"}},
      {"the rest, two of them failed", 3, {"4", "5"}, {"全部重试", "全部删除"}},
      {"no such tile", 7, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PhoneOutboxMenu menu = phoneOutboxMenu(row, c.tile);
    EXPECT_EQ(menu.ids, c.ids);
    QStringList labels;
    for (const MessageAction& action : menu.actions) labels.append(action.label);
    EXPECT_EQ(labels, c.labels);
  }
  // With nothing failed behind the last tile the only choice is to cancel d, e and f together. The
  // label then reads like the deletion of failed items, so the action id is what tells the two
  // apart.
  const PhoneOutboxMenu sending = phoneOutboxMenu({picture("a"), picture("b"), picture("c"), picture("d"),
                                                   picture("e"), picture("f")},
                                                  3);
  ASSERT_EQ(sending.actions.size(), 1);
  EXPECT_EQ(sending.actions[0].label, "全部删除");
  EXPECT_EQ(sending.actions[0].id, "outbox-cancel");

  FakeMediaOutbox outbox{[] {}};
  const PhoneOutboxMenu rest = phoneOutboxMenu(row, 3);
  // A choice acts on the ids stored in the menu, and only if that menu offered the action. The
  // third call therefore changes nothing, and the removed ids come from the second call alone.
  runPhoneOutboxChoice(outbox, rest, "retry");
  runPhoneOutboxChoice(outbox, sending, "outbox-cancel");
  runPhoneOutboxChoice(outbox, rest, "outbox-cancel");  // not offered there
  EXPECT_EQ(outbox.retried, (QStringList{"4", "5"}));
  EXPECT_EQ(outbox.removed, (QStringList{"d", "e", "f"}));
}

}  // namespace
}  // namespace velaro::app::testing

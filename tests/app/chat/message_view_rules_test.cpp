/*
 * Checks the rules that decide how a chat's messages are shown: where the unread divider goes, how
 * waiting uploads are grouped, which messages offer a reply or a forward button, and how a nudge
 * is worded and animated. The rules are called directly with small values and no view or clock.
 * Most checks are tables, so a new case is usually one more row, and failures in the longer tables
 * print the row's name or input.
 */
#include <gtest/gtest.h>

#include "chat/message_tests.h"
#include "chat/nudge_note.h"
#include "chat/outbox_rows.h"
#include "chat/unread_divider.h"
#include "message_builders.h"

namespace velaro::app::chat {
namespace VELARO_FILE_SCOPE {

using fixtures::media;
using fixtures::message;

models::Message incoming(const QString& id) { return message({.id = id}); }
models::Message outgoing(const QString& id) { return message({.id = id, .out = true}); }
models::Message systemLine(const QString& id) { return message({.id = id, .system = true}); }

// Walking back from the newest message, own messages and system lines are skipped without being
// counted. For 3 unread the walk counts g, f and c, passing over e and d. A count larger than the
// incoming messages stops at the oldest one, a; zero or less gives no divider.
TEST(FirstUnreadId, CountsIncomingMessagesFromTheNewest) {
  const QList<models::Message> chat{incoming("a"), outgoing("b"), incoming("c"), systemLine("d"),
                                    outgoing("e"), incoming("f"), incoming("g")};
  const std::vector<std::pair<std::int64_t, std::optional<QString>>> cases{
      {0, std::nullopt}, {-1, std::nullopt}, {1, "g"}, {2, "f"}, {3, "c"}, {4, "a"}, {5, "a"}, {100, "a"}};
  for (const auto& [unread, expected] : cases) EXPECT_EQ(firstUnreadId(chat, unread), expected) << unread;

  // Without an incoming message there is nothing to put a divider above, whatever the count says.
  EXPECT_EQ(firstUnreadId({outgoing("x"), systemLine("y")}, 3), std::nullopt);
  // The optional predicate replaces the rule for what counts; with outgoing messages counted, the
  // newest is e.
  EXPECT_EQ(firstUnreadId(chat, 1, [](const models::Message& m) { return m.out(); }), QStringLiteral("e"));
}

media::OutboxItem item(const QString& id, bool burn = false) {
  media::OutboxItem entry;
  entry.id = id;
  entry.burn = burn;
  return entry;
}

// Reduces the rows to ids, so grouping and order can be compared in one step.
QList<QList<QString>> rowIds(const QList<OutboxRow>& rows) {
  QList<QList<QString>> ids;
  for (const OutboxRow& row : rows) {
    QList<QString> inRow;
    for (const media::OutboxItem& entry : row) inRow.append(entry.id);
    ids.append(inRow);
  }
  return ids;
}

// A run of four or more items forms one album, while three stay as single rows. A burning item
// always has its own row and also ends the run before it.
TEST(GroupOutbox, ShortRunsStaySingleLongRunsBecomeAlbumsBurnsStandAlone) {
  using Rows = QList<QList<QString>>;
  EXPECT_EQ(rowIds(groupOutbox({})), Rows{});
  EXPECT_EQ(rowIds(groupOutbox({item("1"), item("2"), item("3")})), (Rows{{"1"}, {"2"}, {"3"}}));
  EXPECT_EQ(rowIds(groupOutbox({item("1"), item("2"), item("3"), item("4")})), (Rows{{"1", "2", "3", "4"}}));
  // There are four ordinary items, but the burning one splits them into two runs of two, and
  // neither is long enough for an album.
  EXPECT_EQ(rowIds(groupOutbox({item("1"), item("2"), item("b", true), item("3"), item("4")})),
            (Rows{{"1"}, {"2"}, {"b"}, {"3"}, {"4"}}));
  EXPECT_EQ(rowIds(groupOutbox({item("1"), item("2"), item("3"), item("4"), item("5"), item("b", true), item("6")})),
            (Rows{{"1", "2", "3", "4", "5"}, {"b"}, {"6"}}));
}

// Both the "nudge-" id and the system flag are needed; an ordinary message can't pass as a nudge
// by its id or text alone.
TEST(MessageTests, NudgeNotesAreSystemLinesOnly) {
  EXPECT_TRUE(isNudgeNote(message({.id = "nudge-42", .system = true})));
  EXPECT_FALSE(isNudgeNote(message({.id = "nudge-42", .text = "nudge-42"})));
  EXPECT_FALSE(isNudgeNote(message({.id = "call-1", .system = true})));
}

// Burning, burned, recalled and system messages allow neither reply nor forwarding. A sealed image
// can be replied to, but its media is withheld from the quote. The link rows set just the text, so
// a lone link is recognised from the text and loses its button once other words follow.
TEST(MessageTests, ReplyQuoteAndForwardButton) {
  struct Case {
    const char* name;
    models::Message message;
    bool reply;
    bool thumbnail;
    bool forward;
  };
  const std::vector<Case> cases{
      {"text", message({.text = "hi"}), true, false, false},
      {"singleLink", message({.text = "https://a.example"}), true, false, true},
      {"linkAndWords", message({.text = "https://a.example look"}), true, false, false},
      {"image", message({.media = media("image")}), true, true, true},
      {"voice", message({.media = media("audio", "voice_1.m4a")}), true, true, false},
      {"pinSealedImage", message({.media = media("image"), .sealed = QByteArray("s")}), true, false, false},
      {"burningImage", message({.media = media("image"), .burnTtl = 5}), false, false, false},
      {"burnedImage", message({.media = media("image"), .burned = models::BurnEnd::expired}), false, false, false},
      {"recalledImage", message({.media = media("image"), .recalled = true}), false, false, false},
      {"systemLine", message({.text = "https://a.example", .system = true}), false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(canReplyTo(c.message), c.reply) << c.name;
    // The thumbnail column means that the quote carries media at all, so it is true for a voice
    // message too.
    EXPECT_EQ(replyMedia(&c.message).has_value(), c.thumbnail) << c.name;
    EXPECT_EQ(hasForwardButton(c.message), c.forward) << c.name;
  }
  // The quoted message is passed as a pointer because it may be gone; null gives a fixed text and
  // no media.
  EXPECT_EQ(replySummary(nullptr), QStringLiteral("原消息已删除"));
  EXPECT_EQ(replyMedia(nullptr), std::nullopt);
  const models::Message image = message({.media = media("image")});
  EXPECT_EQ(replySummary(&image), QStringLiteral("[图片]"));
}

// The viewer gets a name that none of the expected nudge texts contain, so a lookup of the
// viewer's own name would show up as a failure.
NameOf names() {
  return [](const QString& sid) { return sid == "me" ? QStringLiteral("我自己") : QStringLiteral("名") + sid; };
}

// A piece that names a person carries that person's id, and connecting text carries an empty one.
// The viewer's side is folded into the wording instead of getting a piece of its own.
TEST(NudgePieces, NamesWhoNudgedWhom) {
  using Pieces = QList<NudgePiece>;
  EXPECT_EQ(nudgePieces("stored", {"me", "bob"}, "me", names()), (Pieces{{"我拍了拍", {}}, {"名bob", "bob"}}));
  EXPECT_EQ(nudgePieces("stored", {"bob", "me"}, "me", names()), (Pieces{{"名bob", "bob"}, {"拍了拍我", {}}}));
  EXPECT_EQ(nudgePieces("stored", {"ann", "bob"}, "me", names()),
            (Pieces{{"名ann", "ann"}, {"拍了拍", {}}, {"名bob", "bob"}}));
  // The stored text is the fallback when there aren't exactly two people or when no name lookup is
  // given.
  const Pieces stored{{"stored", {}}};
  EXPECT_EQ(nudgePieces("stored", {}, "me", names()), stored);
  EXPECT_EQ(nudgePieces("stored", {"a", "b", "c"}, "me", names()), stored);
  EXPECT_EQ(nudgePieces("stored", {"me", "bob"}, "me", {}), stored);
}

TEST(NudgePieces, ATranslationMayNameThePeopleInItsOwnOrder) {
  using Pieces = QList<NudgePiece>;
  EXPECT_EQ(templatePieces("{p1} was nudged by {p0}", {"ann", "bob"}, names()),
            (Pieces{{"名bob", "bob"}, {" was nudged by ", {}}, {"名ann", "ann"}}));
  // A placeholder may repeat, and one whose number has no person stays as literal text, in a piece
  // separate from the space before it.
  EXPECT_EQ(templatePieces("{p0}{p0} {p7}", {"ann"}, names()),
            (Pieces{{"名ann", "ann"}, {"名ann", "ann"}, {" ", {}}, {"{p7}", {}}}));
}

// The angle swings by 0.25 scaled by the time left, 1 - t: 0.21875 at 0.125 and -0.15625 at 0.375.
// It is zero at both ends, so the shaken item starts and stops upright.
TEST(NudgeShake, TwoSwingsThatDieAway) {
  EXPECT_DOUBLE_EQ(nudgeShakeAngle(0), 0);
  EXPECT_NEAR(nudgeShakeAngle(0.125), 0.25 * 0.875, 1e-12);
  EXPECT_NEAR(nudgeShakeAngle(0.375), -0.25 * 0.625, 1e-12);
  EXPECT_NEAR(nudgeShakeAngle(1), 0, 1e-12);
}

}  // namespace
}  // namespace velaro::app::chat

// The rules the moment screens share: which picked files a composer keeps,
// the comment counter, whom a reply answers and how its line reads.
#include "services/moments/moment_presentation.h"

#include <gtest/gtest.h>

#include "l10n/localisation.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using namespace moments;

// The name and the size are what these cases vary; one byte is far below the limit.
media::PickedMedia pickedOf(const QString& name, qint64 size = 1) { return {.name = name, .size = size}; }

QStringList namesOf(const QList<media::PickedMedia>& files) {
  QStringList names;
  for (const media::PickedMedia& file : files) names.append(file.name);
  return names;
}

// The room is how many more files the composer can take. Pictures over the size limit are counted
// in oversized, and overflow tells that pictures were left out for want of room.
TEST(MomentPicks, OnlyPicturesThatFitTheRoomAndTheSizeLimitAreKept) {
  struct Case {
    const char* what;
    QList<media::PickedMedia> picked;
    qsizetype room;
    QStringList kept;
    int oversized;
    bool overflow;
  };
  // In the second case over.png is skipped without ending the pass, so next.png is still kept. In
  // the third the document and the video set neither oversized nor overflow, and C.PNG shows that
  // the case of the extension does not matter.
  const QList<Case> cases{
      {"the first of those picked fill the room",
       {pickedOf("1.png"), pickedOf("2.jpg"), pickedOf("3.png"), pickedOf("4.png")},
       2,
       {"1.png", "2.jpg"},
       0,
       true},
      {"the limit itself is allowed, a byte more is not",
       {pickedOf("at.png", kMaxMomentFileBytes), pickedOf("over.png", kMaxMomentFileBytes + 1),
        pickedOf("next.png")},
       9,
       {"at.png", "next.png"},
       1,
       false},
      {"what is not a picture is dropped without a word",
       {pickedOf("a.pdf"), pickedOf("b.mp4"), pickedOf("C.PNG")},
       9,
       {"C.PNG"},
       0,
       false},
      {"an unknown length counts as nothing", {pickedOf("u.webp", 0)}, 1, {"u.webp"}, 0, false},
  };
  for (const Case& c : cases) {
    const MomentPicks picks = keepMomentPicks(c.picked, c.room);
    EXPECT_EQ(namesOf(picks.kept), c.kept) << c.what;
    EXPECT_EQ(picks.oversized, c.oversized) << c.what;
    EXPECT_EQ(picks.overflow, c.overflow) << c.what;
  }
}

// Blank text counts as no text, but a single file is enough to go on. This agrees with publish,
// which refuses blank text without files.
TEST(MomentPicks, AComposerGoesOnWithTextOrFiles) {
  EXPECT_FALSE(canPublishMoment(QString(), 0));
  EXPECT_FALSE(canPublishMoment(QStringLiteral(" \n\t"), 0));
  EXPECT_TRUE(canPublishMoment(QStringLiteral(" \n\t"), 1));
  EXPECT_TRUE(canPublishMoment(QStringLiteral("x"), 0));
}

TEST(MomentCommentCounter, ShowsFromFourHundredFiftyCharactersAndIsFullAtFiveHundred) {
  // The counter goes by what a reader sees as one character: 450 of these are 1800 code units and
  // still read "450/500".
  const QString emoji = QStringLiteral("👍🏽");  // four code units, one character
  struct Case {
    QString text;
    std::optional<QString> shown;
    bool full;
  };
  // At 449 nothing is shown, from 450 on the counter appears, and only 500 counts as full.
  const QList<Case> cases{
      {QString(449, u'a'), std::nullopt, false},
      {QString(450, u'a'), QStringLiteral("450/500"), false},
      {emoji.repeated(450), QStringLiteral("450/500"), false},
      {QString(499, u'a'), QStringLiteral("499/500"), false},
      {QString(500, u'a'), QStringLiteral("500/500"), true},
  };
  for (const Case& c : cases) {
    const std::optional<MomentCounter> counter = momentCommentCounter(c.text);
    // Stops the test on a mismatch, so past the next line both the counter and the expected text
    // have a value.
    ASSERT_EQ(counter.has_value(), c.shown.has_value()) << c.text.size();
    if (!counter) continue;
    EXPECT_EQ(counter->text, *c.shown);
    EXPECT_EQ(counter->full, c.full) << counter->text.toStdString();
  }
}

// Blank text leaves the bare tag, without a space after it.
TEST(MomentReports, AReportNamesTheFeedAndTheMomentsTrimmedText) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {{"  sunset at the pier \n", "[朋友圈] sunset at the pier"}, {"", "[朋友圈]"}, {" \n ", "[朋友圈]"}};
  for (const auto& each : cases) {
    models::Moment moment;
    moment.text = QString::fromUtf8(each.text);
    EXPECT_EQ(momentReportMessage(moment), QString::fromUtf8(each.message)) << each.text;
  }
}

TEST(MomentReplies, AReplyNamesTheWriterOfItsCommentOrWhoTheThreadIsWithOnceThatIsGone) {
  models::Moment moment;
  moment.author = QStringLiteral("S-author");
  // The peer is the viewer whose thread a comment belongs to, whoever wrote it, and re holds the
  // cid of the comment it answers.
  const models::MomentComment asked{
      .cid = "c1", .from = "S-viewer", .peer = "S-viewer", .text = "?", .at = {}, .re = {}};
  moment.comments = {asked};
  const models::MomentComment answer{
      .cid = "c2", .from = "S-author", .peer = "S-viewer", .text = "!", .at = {}, .re = QStringLiteral("c1")};
  // The target is the writer of the comment named by re: c2 answers c1, which S-viewer wrote. The
  // answer itself need not be in the moment yet.
  EXPECT_EQ(momentReplyTarget(moment, answer), "S-viewer");
  const models::MomentComment toAuthor{
      .cid = "c3", .from = "S-viewer", .peer = "S-viewer", .text = "!", .at = {}, .re = QStringLiteral("c2")};
  // Added so that c2 can be found and its writer, S-author, comes from the comment itself.
  moment.comments.append(answer);
  EXPECT_EQ(momentReplyTarget(moment, toAuthor), "S-author");

  // With no comment left to look up, the target follows from who wrote the reply.
  moment.comments.clear();
  EXPECT_EQ(momentReplyTarget(moment, answer), "S-viewer") << "the author's reply answers the thread's peer";
  EXPECT_EQ(momentReplyTarget(moment, toAuthor), "S-author") << "a viewer's reply answers the author";
}

// The pieces joined in order must give the translated sentence exactly, and only the two names are
// marked as names, so a screen can style them without knowing the word order.
TEST(MomentReplies, TheReplyLineKeepsTheTemplatesTextBetweenTheNames) {
  const QList<NamedPiece> pieces = momentReplyLine(QStringLiteral("Bo"), QStringLiteral("Al"));
  QString plain;
  QStringList names;
  for (const NamedPiece& piece : pieces) {
    plain += piece.text;
    if (piece.name) names.append(piece.text);
  }
  EXPECT_EQ(plain, t("{p0} 回复 {p1}", {{"p0", "Bo"}, {"p1", "Al"}}));
  EXPECT_EQ(names, (QStringList{"Bo", "Al"}));
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing

/*
 * Checks how mentions travel in message text. On the way out, picked names after an "@" become
 * tokens cut from the member's sid, and the sids whose tokens occur in the text form the mention
 * list. On the way in, the tokens of listed members are turned back into names, with the position
 * of each.
 */
#include "group_actions/mention_tokens.h"

#include <gtest/gtest.h>

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

const QString kAlice = QStringLiteral("S-alice1234567");
const QString kAl = QStringLiteral("S-al98765432");
// Its token "@S-ali" is also the start of Alice's token "@S-alice1", which lets the two compete
// for the same place in a text.
const QString kShort = QStringLiteral("S-ali");

QString nameOf(const QString& sid) {
  if (sid == kAlice) return QStringLiteral("Alice");
  if (sid == kAl) return QStringLiteral("Al");
  return QStringLiteral("Shorty");
}

TEST(MentionTokensTest, ATokenIsAtAndTheFirstEightCharactersOfTheSid) {
  EXPECT_EQ(mentionToken(kAlice), "@S-alice1");
  EXPECT_EQ(mentionToken(kShort), "@S-ali");
  EXPECT_EQ(mentionToken(QStringLiteral("ABCDEFGH")), "@ABCDEFGH");
}

TEST(MentionTokensTest, LongerPickedNamesAreReplacedFirst) {
  const QMap<QString, QString> picks{{QStringLiteral("Al"), kAl}, {QStringLiteral("Alice"), kAlice}};
  // No word boundary is needed after a name, so "@Alfred" becomes Al's token followed by "fred".
  // Were "Al" replaced before "Alice", "@Alice" would turn into "@S-al9876ice".
  EXPECT_EQ(withMentionTokens(QStringLiteral("@Alice, @Al and @Alfred"), picks),
            "@S-alice1, @S-al9876 and @S-al9876fred");
  EXPECT_EQ(withMentionTokens(QStringLiteral("Al and Alice without at"), picks), "Al and Alice without at");
}

TEST(MentionTokensTest, MentionsAreTheCandidatesWhoseTokenOccursInCandidateOrder) {
  const QString text = QStringLiteral("hi @S-al9876 and @S-alice1");
  EXPECT_EQ(mentionsIn(text, {kAlice, kAl}), (QList<QString>{kAlice, kAl}));
  EXPECT_EQ(mentionsIn(text, {kAl, kAlice}), (QList<QString>{kAl, kAlice}));
  // "S-alice" is seven characters of the eight that Alice's token needs, so it matches nothing.
  EXPECT_EQ(mentionsIn(QStringLiteral("@S-alice"), {kAlice}), QList<QString>{}) << "a token cut short";
  EXPECT_EQ(mentionsIn(QStringLiteral("@S-ali"), {kShort, kAlice}), QList<QString>{kShort});
}

TEST(MentionTokensTest, ListedTokensShowAsNamesAndTheRestAsTyped) {
  struct Case {
    const char* name;
    QString text;
    QList<QString> mentioned;
    MentionedText expected;
  };
  // Each pair is the start and length of a name in the shown text, counting the "@": in "hi
  // @Alice!" it is 3 and 6. With the short sid listed first, "@S-alice1" loses just "@S-ali" to
  // "@Shorty" and keeps the rest, giving "@Shortyce1".
  const std::vector<Case> cases{
      {"no mentions: the text as it is", "hi @S-alice1", {}, {"hi @S-alice1", {}}},
      {"a listed token", "hi @S-alice1!", {kAlice}, {"hi @Alice!", {{3, 6}}}},
      {"a token of a member not listed stays",
       "@S-al9876 @S-alice1",
       {kAlice},
       {"@S-al9876 @Alice", {{10, 6}}}},
      {"a listed member absent from the text", "hi", {kAlice}, {"hi", {}}},
      {"a repeated member", "@S-alice1@S-alice1", {kAlice, kAlice}, {"@Alice@Alice", {{0, 6}, {6, 6}}}},
      {"a five-character SID", "to @S-ali.", {kShort}, {"to @Shorty.", {{3, 7}}}},
      {"at one place the member mentioned first wins",
       "@S-alice1",
       {kShort, kAlice},
       {"@Shortyce1", {{0, 7}}}},
      {"at one place the member mentioned first wins, the other way",
       "@S-alice1",
       {kAlice, kShort},
       {"@Alice", {{0, 6}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MentionedText shown = mentionSpan(c.text, c.mentioned, nameOf);
    EXPECT_EQ(shown.text, c.expected.text);
    EXPECT_EQ(shown.mentions, c.expected.mentions);
  }
}

}  // namespace
}  // namespace velaro::app

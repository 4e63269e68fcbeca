/*
 * Checks the rules that decide what counts as a link, how it is shown and what is sent. Typed text
 * is first normalized to an address or refused, while a received message must already be a whole
 * address with its scheme. Lists of messages are then filtered by these rules and by each
 * message's state. The remaining tests cover the labels, the edit that removes a doubled scheme
 * from the input field, and the preset built from a finished form.
 */
#include "links/link_rules.h"

#include <gtest/gtest.h>

#include <chrono>

#include "chat/link_compose.h"
#include "message_builders.h"

namespace velaro::app::chat {
namespace VELARO_FILE_SCOPE {

using fixtures::linkMessage;
using fixtures::message;

struct NormalizeCase {
  const char* name;
  QString text;
  // No value means that the text is refused, which differs from an empty address.
  std::optional<QString> address;
};

class NormalizeLink : public ::testing::TestWithParam<NormalizeCase> {};

TEST_P(NormalizeLink, GivesTheAddressToSend) { EXPECT_EQ(normalizeLink(GetParam().text), GetParam().address); }

// Only the outer space and a missing scheme are changed; letter case and Chinese characters in the
// path stay as typed. A host needs a dot inside it, neither first nor last, with localhost as the
// exception. Space within the address is refused, including the no-break space, and so is port
// 99999, since ports end at 65535.
INSTANTIATE_TEST_SUITE_P(
    Texts, NormalizeLink,
    ::testing::Values(
        NormalizeCase{"noSchemeGetsHttps", QStringLiteral("example.com/a?b=1"), QStringLiteral("https://example.com/a?b=1")},
        NormalizeCase{"localhostWithPort", QStringLiteral("http://localhost:8080/x"), QStringLiteral("http://localhost:8080/x")},
        NormalizeCase{"caseKept", QStringLiteral("HTTPS://Example.COM/Path"), QStringLiteral("HTTPS://Example.COM/Path")},
        NormalizeCase{"outerSpaceTrimmed", QStringLiteral("  https://a.io \n"), QStringLiteral("https://a.io")},
        NormalizeCase{"chinesePath", QStringLiteral("https://example.com/路径"), QStringLiteral("https://example.com/路径")},
        NormalizeCase{"schemeAlone", QStringLiteral("https://"), std::nullopt},
        NormalizeCase{"wordWithoutDot", QStringLiteral("hello"), std::nullopt},
        NormalizeCase{"hostStartsWithDot", QStringLiteral("https://.example.com"), std::nullopt},
        NormalizeCase{"hostEndsWithDot", QStringLiteral("https://example.com."), std::nullopt},
        NormalizeCase{"ftp", QStringLiteral("ftp://example.com"), std::nullopt},
        NormalizeCase{"innerSpace", QStringLiteral("https://exa mple.com"), std::nullopt},
        NormalizeCase{"innerNoBreakSpace", QStringLiteral("https://example.com/\u00A0x"), std::nullopt},
        NormalizeCase{"badPort", QStringLiteral("https://example.com:99999"), std::nullopt},
        NormalizeCase{"empty", QString(), std::nullopt}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(IsLinkMessage, OnlyAWholeAddressWithItsScheme) {
  // Stricter than normalizeLink: a missing scheme is not filled in and leading space is not
  // trimmed. Only space at the end is tolerated.
  const std::vector<std::pair<QString, bool>> cases{
      {QStringLiteral("https://example.com"), true},
      {QStringLiteral("HTTP://Example.com/x"), true},
      {QStringLiteral("https://example.com/ \n"), true},
      {QStringLiteral(" https://example.com"), false},
      {QStringLiteral("https://example.com and more"), false},
      {QStringLiteral("example.com"), false},
      {QStringLiteral("https://"), false},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(isLinkMessage(text), expected) << text.toStdString();
}

TEST(LinksIn, DistinctAddressesOfShownLinkMessagesNewestFirst) {
  const QString x = QStringLiteral("https://x.example/a");
  const QString y = QStringLiteral("https://y.example");
  // Messages 1, 4 and 9 are the only ones that count. The others each fail for one reason: 2 burns
  // after reading, 3 is not marked as a link, 5 is recalled, 6 is sealed, 7 is a system message
  // and 8 has words after the address.
  QList<models::Message> messages{
      linkMessage("1", x),
      message({.id = "2", .text = y, .burnTtl = 5, .link = true}),
      message({.id = "3", .text = x, .link = false}),
      linkMessage("4", QStringLiteral("https://X.example/a")),
      message({.id = "5", .text = y, .recalled = true, .link = true}),
      message({.id = "6", .text = y, .sealed = QByteArray("s"), .link = true}),
      message({.id = "7", .text = y, .system = true, .link = true}),
      linkMessage("8", QStringLiteral("https://z.example words")),
      linkMessage("9", x + QStringLiteral("  ")),
  };
  // Messages 1 and 9 share one entry because the spaces at the end of 9 are dropped. Letter case
  // is kept apart, so the address of 4 is an entry of its own.
  EXPECT_EQ(linksIn(messages), (QList<QString>{x, QStringLiteral("https://X.example/a")}));

  QList<QString> ids;
  for (const models::Message& found : messagesWithLink(messages, x)) ids.append(found.id());
  EXPECT_EQ(ids, (QList<QString>{"1", "9"}));
  // Four messages carry y, but each is ruled out by its state, so a search by address must apply
  // the same filter as the list.
  EXPECT_TRUE(messagesWithLink(messages, y).isEmpty());
}

TEST(LinkTexts, SiteNameAndDisplay) {
  EXPECT_EQ(siteName(QStringLiteral("https://WWW.Example.COM/Path")), QStringLiteral("example.com"));
  EXPECT_EQ(siteName(QStringLiteral("https://news.example.com")), QStringLiteral("news.example.com"));
  EXPECT_EQ(siteName(QStringLiteral("mailto:someone")), QString());
  EXPECT_EQ(siteName(QStringLiteral("www.a b")), QStringLiteral("a b"));

  EXPECT_EQ(linkDisplay(QStringLiteral("https://example.com/")), QStringLiteral("https://example.com"));
  EXPECT_EQ(linkDisplay(QStringLiteral("https://example.com/a/")), QStringLiteral("https://example.com/a"));
  // One slash is removed from the end, not all of them, and a bare scheme keeps both of its
  // slashes.
  EXPECT_EQ(linkDisplay(QStringLiteral("https://example.com//")), QStringLiteral("https://example.com/"));
  EXPECT_EQ(linkDisplay(QStringLiteral("https://")), QStringLiteral("https://"));
}

TEST(LinkTexts, LifetimeLabels) {
  using std::chrono::seconds;
  // A label in days or hours needs an exact multiple: 604800 / 86400 = 7 days, but 5400 seconds
  // are one and a half hours and so stay in seconds.
  EXPECT_EQ(linkLifetimeLabel(seconds(604800)), QStringLiteral("7 天"));
  EXPECT_EQ(linkLifetimeLabel(seconds(3600)), QStringLiteral("1 小时"));
  EXPECT_EQ(linkLifetimeLabel(seconds(5400)), QStringLiteral("5400s"));
  // The extra half second means this is not exactly one hour, so the label falls back to seconds
  // and drops the fraction.
  EXPECT_EQ(linkLifetimeLabel(seconds(3600) + std::chrono::milliseconds(500)), QStringLiteral("3600s"));
}

TEST(DropDefaultPrefix, APastedAddressKeepsOneScheme) {
  const QString pasted = QStringLiteral("https://example.com/x");
  const FieldValue https{QStringLiteral("https://") + pasted, 29, 29};
  EXPECT_EQ(dropDefaultPrefix(https), (FieldValue{pasted, 21, 21}));

  // The second scheme is recognized in any case and may be http; the pasted one is kept as
  // written, and 19 - 8 = 11.
  const FieldValue http{QStringLiteral("https://HTTP://a.io"), 19, 19};
  EXPECT_EQ(dropDefaultPrefix(http), (FieldValue{QStringLiteral("HTTP://a.io"), 11, 11}));

  // An end inside the removed prefix would land at 3 - 8 = -5 and is held at 0, while -1 is no
  // position and must stay as it is.
  const FieldValue selectionInDefault{QStringLiteral("https://https://a.io"), 3, -1};
  EXPECT_EQ(dropDefaultPrefix(selectionInDefault), (FieldValue{QStringLiteral("https://a.io"), 0, -1}));

  // With only one scheme there is nothing to drop, so ordinary typing must leave text and
  // selection untouched.
  const FieldValue typing{QStringLiteral("https://example.com"), 19, 19};
  EXPECT_EQ(dropDefaultPrefix(typing), typing);
}

TEST(LinkCompose, EntryCarriesTheLoginOnlyWhenAsked) {
  const models::LinkAuthDraft auth{QStringLiteral("root"), std::chrono::seconds(3600), QStringLiteral("https://cb.io"),
                                   QStringLiteral("e")};
  const LinkCompose composed{QStringLiteral("https://a.io"), auth, std::nullopt};
  // Asking with true copies all four login values next to the address; with false they are left
  // empty although the form still holds them.
  EXPECT_EQ(composed.entry(true), (models::LinkPreset{QStringLiteral("https://a.io"), QStringLiteral("root"),
                                                      std::chrono::seconds(3600), QStringLiteral("https://cb.io"),
                                                      QStringLiteral("e")}));
  EXPECT_EQ(composed.entry(false), (models::LinkPreset{QStringLiteral("https://a.io"), {}, {}, {}, {}}));
  // Going back is a result of its own, told apart by isBack() and not by an empty address.
  EXPECT_TRUE(LinkCompose::back().isBack());
  EXPECT_FALSE(composed.isBack());
}

}  // namespace
}  // namespace velaro::app::chat

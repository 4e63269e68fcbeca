/*
 * Checks what happens around a link in a chat: its site letter and colours, opening it, its menu
 * values and deleting its messages. Opening runs from an optional question through an optional
 * resolver to the launcher, and a failed launch ends in a snack. A scripted host supplies the
 * answers in order and records the questions, while a recording launcher stands in for the
 * browser. Both keep what they were given, so the tests can also prove that nothing was asked or
 * opened.
 */
#include <gtest/gtest.h>

#include <QObject>

#include "chat/chat_links.h"
#include "chat/open_link.h"
#include "chat/site_icon.h"
#include "message_builders.h"
#include "screens/scripted_ui_host.h"
#include "support/qt_await.h"

namespace velaro::app::chat {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;

class RecordingLauncher final : public UrlLauncher {
 public:
  QCoro::Task<bool> openExternal(QUrl url) override {
    // Recorded before the result is given, so a launch that reports failure still counts as an
    // attempt.
    opened.append(url.toString());
    co_return succeeds;
  }
  QList<QString> opened;
  bool succeeds = true;
};

TEST(SiteIcon, LetterAndColourFollowTheSite) {
  EXPECT_EQ(siteLetter(QStringLiteral("https://www.github.com/x")), QStringLiteral("G"));
  EXPECT_EQ(siteLetter(QStringLiteral("https://例子.cn")), QStringLiteral("例"));
  EXPECT_EQ(siteLetter(QStringLiteral("mailto:x")), QStringLiteral("?"));
  EXPECT_EQ(siteLetterColor(QStringLiteral("https://a.example/1")),
            siteLetterColor(QStringLiteral("https://www.A.example/2")));
  // No host: the empty name, colour 0; host "a": 97 % 8 = 1; host "b": 98 % 8 = 2.
  EXPECT_EQ(siteLetterColor(QStringLiteral("mailto:a")), QColor::fromRgba(0xFF3B82F6));
  EXPECT_EQ(siteLetterColor(QStringLiteral("https://a")), QColor::fromRgba(0xFF10B981));
  EXPECT_EQ(siteLetterColor(QStringLiteral("https://www.b/x")), QColor::fromRgba(0xFFF59E0B));
  EXPECT_EQ(linkColor(false), QColor::fromRgba(0xFF1F5FD6));
  EXPECT_EQ(linkColor(true), QColor::fromRgba(0xFF8AB4F8));
}

// The fixture is built anew for each test, so answers, recorded launches and the owner never carry
// over.
class OpenLink : public ::testing::Test {
 protected:
  ::velaro::app::testing::ScriptedUiHost ui;
  RecordingLauncher launcher;
  QObject owner;
};

TEST_F(OpenLink, ConfirmsWithTheSentAddressAndOpensTheResolvedOne) {
  ui.confirmAnswers = {true};
  // The resolver changes the address, which lets the test tell the two apart: the question shows
  // the sent address, and the launcher gets the one ending in "?sig=1".
  LinkResolver resolve = [](QString address) -> QCoro::Task<QString> { co_return address + QStringLiteral("?sig=1"); };
  await(openLink(ui, launcher, &owner, {QStringLiteral("https://a.example/"), true, resolve}));
  ASSERT_EQ(ui.confirms.size(), 1);
  EXPECT_EQ(ui.confirms[0].title, QStringLiteral("打开链接？"));
  EXPECT_EQ(ui.confirms[0].content, QStringLiteral("将用浏览器打开：\nhttps://a.example/"));
  EXPECT_EQ(ui.confirms[0].confirmLabel, QStringLiteral("打开"));
  EXPECT_EQ(launcher.opened, (QList<QString>{QStringLiteral("https://a.example/?sig=1")}));
  EXPECT_TRUE(ui.snacks.isEmpty());
}

TEST_F(OpenLink, DeclinedOrDismissedOpensNothing) {
  // One answer for each of the two calls: a plain no, then nullopt for a question closed without
  // an answer. Both have to stop the opening, and neither is a failure worth a snack.
  ui.confirmAnswers = {false, std::nullopt};
  await(openLink(ui, launcher, &owner, {QStringLiteral("https://a.example")}));
  await(openLink(ui, launcher, &owner, {QStringLiteral("https://a.example")}));
  EXPECT_TRUE(launcher.opened.isEmpty());
  EXPECT_TRUE(ui.snacks.isEmpty());
}

TEST_F(OpenLink, WithoutConfirmationABrowserThatFailsGetsASnack) {
  launcher.succeeds = false;
  // With the second member false no question is asked, so no answer is queued. The address still
  // reaches the launcher once before the failure is reported.
  await(openLink(ui, launcher, &owner, {QStringLiteral("https://a.example"), false, {}}));
  EXPECT_TRUE(ui.confirms.isEmpty());
  EXPECT_EQ(launcher.opened.size(), 1);
  ASSERT_EQ(ui.snacks.size(), 1);
  EXPECT_EQ(ui.snacks[0].first, QStringLiteral("无法打开链接"));
}

TEST_F(OpenLink, StopsWhenTheOwnerWentAwayDuringTheQuestion) {
  auto gone = std::make_unique<QObject>();
  ui.confirmAnswers = {true};
  QPointer<QObject> guard(gone.get());
  // The owner is destroyed before openLink is called, so the guard it receives is already null. A
  // yes is queued, so a missing owner must stop the opening even when the user would agree.
  gone.reset();
  await(openLink(ui, launcher, guard, {QStringLiteral("https://a.example")}));
  EXPECT_TRUE(launcher.opened.isEmpty());
}

TEST(LinkMenu, ValuesRoundTrip) {
  // The address contains "delete:" itself, so a reader that searched for such a marker anywhere in
  // the value would take the bare address for a delete choice. A value without any marker means
  // open.
  const QString address = QStringLiteral("https://a.example/delete:x");
  EXPECT_EQ(readLinkMenuValue(linkForwardValue(address)), (LinkMenuChoice{LinkMenuChoice::forward, address}));
  EXPECT_EQ(readLinkMenuValue(linkDeleteValue(address)), (LinkMenuChoice{LinkMenuChoice::remove, address}));
  EXPECT_EQ(readLinkMenuValue(address), (LinkMenuChoice{LinkMenuChoice::open, address}));
}

TEST(LinkMenu, DeleteAsksAboutEveryMessageOfTheAddress) {
  const QString x = QStringLiteral("https://x.example");
  const QList<models::Message> messages{fixtures::linkMessage("1", x), fixtures::linkMessage("2", x),
                                        fixtures::linkMessage("3", QStringLiteral("https://y.example")),
                                        fixtures::linkMessage("4", x)};
  ::velaro::app::testing::ScriptedUiHost ui;
  // Three answers serve four calls: the first for x is accepted, the second declined, and y
  // accepted. The last address matches no message, so it must not ask at all.
  ui.confirmAnswers = {true, false, true};
  QList<QList<QString>> deleted;
  // Keeps one list of ids per call, which shows both how often deletion ran and which messages it
  // got together.
  DeleteMessages remove = [&deleted](QList<models::Message> gone) -> QCoro::Task<void> {
    QList<QString> ids;
    for (const auto& message : gone) ids.append(message.id());
    deleted.append(ids);
    co_return;
  };
  await(confirmDeleteLink(ui, messages, x, remove));
  await(confirmDeleteLink(ui, messages, x, remove));
  await(confirmDeleteLink(ui, messages, QStringLiteral("https://y.example"), remove));
  await(confirmDeleteLink(ui, messages, QStringLiteral("https://none.example"), remove));

  ASSERT_EQ(ui.confirms.size(), 3);
  EXPECT_EQ(ui.confirms[0].title, QStringLiteral("删除这条网址消息？"));
  // The count comes from messages 1, 2 and 4, which share the address; a single match, as for y,
  // gets the shorter wording without a number.
  EXPECT_EQ(ui.confirms[0].content, QStringLiteral("带这个网址的 3 条消息都会从本机删除，对方那边不受影响。"));
  EXPECT_TRUE(ui.confirms[0].destructive);
  EXPECT_EQ(ui.confirms[2].content, QStringLiteral("是否删除本条消息"));
  // The declined call and the one without matches leave no entry, not even an empty one.
  EXPECT_EQ(deleted, (QList<QList<QString>>{{"1", "2", "4"}, {"3"}}));
}

}  // namespace
}  // namespace velaro::app::chat

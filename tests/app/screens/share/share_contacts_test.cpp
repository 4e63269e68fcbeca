// The phone's "分享联系人" page: its order under initials, the search that
// keeps the picks, friends that cannot be shared, and the cards it leads to.
#include <gtest/gtest.h>

#include "contacts_fixture.h"
#include "runtime/pending.h"
#include "screens/composer/window_chat_sheets.h"
#include "screens/kit/window_ui_host.h"
#include "screens/share/share_contacts_model.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

class ShareContacts : public ContactsTest {
 protected:
  // The friends are added out of order, with amy before alice and the digit in the middle, so that
  // a page merely keeping the given order would fail. They share one username, as the search is
  // tried on names.
  ShareContacts() {
    for (const auto& [sid, name] : {std::pair{"S-z", "张三"}, std::pair{"S-b", "Bob"}, std::pair{"S-9", "9lives"},
                                    std::pair{"S-a2", "amy"}, std::pair{"S-a1", "alice"}}) {
      friends.append(friendNamed(QString::fromUtf8(sid), QString::fromUtf8(name), QStringLiteral("u")));
    }
  }
  // The rows as "header:A", "me:name" or "friend:name" (a checked one with "+").
  static QStringList shown(const ShareContactsModel& page) {
    // Flattening each row to one string lets a single comparison cover order, headers, titles and
    // ticks, and a failure prints the whole page.
    QStringList rows;
    for (const QVariant& row : page.rows()) {
      const QVariantMap map = row.toMap();
      rows.append(map[QStringLiteral("kind")].toString() + QLatin1Char(':') + map[QStringLiteral("title")].toString() +
                  (map[QStringLiteral("checked")].toBool() ? QStringLiteral("+") : QString()));
    }
    return rows;
  }

  // Tests may alter a friend here before making the page, as the older-version test does.
  QList<FriendPtr> friends;
};

TEST_F(ShareContacts, FriendsStandUnderTheirInitialsWithHashAfterTheLetters) {
  EXPECT_EQ(shareInitial(QStringLiteral("alice")), "A");
  EXPECT_EQ(shareInitial(QStringLiteral("张三")), "#");
  EXPECT_EQ(shareInitial(QString()), "#");
  ShareContactsModel page(account_, friends);
  const QString own = account_->username();
  // Case plays no part in the grouping: alice and Bob stand under capital letters. Both 9lives and
  // 张三 fall under the hash, which comes last although a digit sorts before letters by character
  // code.
  EXPECT_EQ(shown(page), (QStringList{"header:你", "me:" + own, "header:A", "friend:alice", "friend:amy", "header:B",
                                      "friend:Bob", "header:#", "friend:9lives", "friend:张三"}));
}

TEST_F(ShareContacts, APickHiddenByTheSearchIsStillSent) {
  ShareContactsModel page(account_, friends);
  EXPECT_FALSE(page.canSend());
  EXPECT_EQ(page.counter(), "已选 0");
  page.toggle(QStringLiteral("S-z"));
  page.toggle(QStringLiteral("S-a2"));
  // The search is trimmed and ignores case, so "  BO " finds Bob. The two friends ticked before
  // are now out of sight but stay picked.
  page.setSearch(QStringLiteral("  BO "));
  EXPECT_EQ(shown(page), (QStringList{"header:B", "friend:Bob"})) << "the own row matches its username only";
  page.toggle(QStringLiteral("S-b"));
  // An empty id stands for the user's own row, which the search hides as well. The count of four
  // is 张三, amy, Bob and the user.
  page.toggle(QString());
  EXPECT_EQ(page.counter(), "已选 4");
  page.send();
  ASSERT_TRUE(page.result().has_value());
  const QVariantMap result = page.result()->toMap();
  EXPECT_TRUE(result[QStringLiteral("me")].toBool());
  // Ticked as 张三, amy, Bob, but returned as amy, Bob, 张三. The user is not in this list and comes
  // back under "me" instead.
  EXPECT_EQ(result[QStringLiteral("friends")].toStringList(), (QStringList{"S-a2", "S-b", "S-z"}))
      << "in the page's order, whatever the order of ticking";
}

TEST_F(ShareContacts, AFriendOfAnOlderVersionCannotBePicked) {
  // The first friend is 张三. A friend without a username counts as being on an older version, and
  // the name is cleared before the page is built from the list.
  friends.front()->username.clear();
  ShareContactsModel page(account_, friends);
  page.toggle(QStringLiteral("S-z"));
  EXPECT_FALSE(page.canSend());
  // 张三 sorts after 9lives under the hash, so this friend's row is the last one.
  const QVariantMap last = page.rows().last().toMap();
  EXPECT_EQ(last[QStringLiteral("note")].toString(), "对方版本过旧，不能分享");
  EXPECT_FALSE(last[QStringLiteral("checked")].toBool());
}

TEST_F(ShareContacts, ThePhonesSheetsSendTheOwnCardAndThePickedFriendsButNotTheRecipient) {
  WindowUiHost ui{clock_};
  // The callback supplies the user's own card, so its id and invite are known here and can be told
  // from the friends' cards.
  WindowChatSheets sheets(
      ui, [](const AccountPtr&) { return CardInfo{.sid = "S-me", .username = {}, .invite = "link", .avatar = {}, .nickname = {}}; },
      WindowChatSheets::Form::sheets);
  // The picking has to run while the test acts as the user, so it is held as pending and not
  // awaited yet. Awaiting here would block on a page nobody answers.
  const Pending<std::optional<QList<CardInfo>>> picking =
      Pending<std::optional<QList<CardInfo>>>::of(sheets.pickContactCards(account_, QStringLiteral("S-b")));
  QCoreApplication::processEvents();
  ASSERT_EQ(ui.dialogList()->rowCount(), 1);
  auto* page = qobject_cast<ShareContactsModel*>(ui.dialogList()->at(0));
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(shown(*page).contains("friend:Bob")) << "the one the cards go to";
  page->toggle(QStringLiteral("S-z"));
  page->toggle(QString());
  page->toggle(QStringLiteral("S-a1"));
  page->send();
  ASSERT_TRUE(until([&] { return picking.isDone(); }));
  const std::optional<QList<CardInfo>> cards = await(picking.result());
  ASSERT_TRUE(cards.has_value());
  QStringList sids;
  for (const CardInfo& card : *cards) sids.append(card.sid);
  // The own card leads and the friends follow in the page's order, though the ticks went 张三, own,
  // alice.
  EXPECT_EQ(sids, (QStringList{"S-me", "S-a1", "S-z"}));
  // Index 1 is alice, the first friend after the own card.
  EXPECT_EQ(cards->at(1).invite, QString()) << "a friend's card carries no invite";
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing

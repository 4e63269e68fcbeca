// The phone's contacts tab over a real application state: its headings with
// counts, the strips of three request and disconnected cards, the contacts'
// two orders and what the heading buttons open.
#include <gtest/gtest.h>

#include "contacts_fixture.h"
#include "screens/contacts/contact_list_model.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// Turns the rows of a ContactListModel into short strings and compares them with what each test
// expects. A test first arranges requests, friends or recoveries on account_, then builds the
// model with openTab() and reads it through shown() or rowOf(). The model works on the same state
// the test changes, so a change made after openTab() is followed by notify(). Rows are found by
// key, which joins the row's kind and its section with a newline, as in "section\nrequests".
class MobileContacts : public ContactsTest {
 protected:
  std::unique_ptr<ContactListModel> openTab() {
    return std::make_unique<ContactListModel>(state(), ui_, clock_, home(), account_, ContactLayout::phoneTab);
  }
  // Each row as kind:title, a heading's button after "/", a strip's cards
  // as their kinds (or "-" for a disconnected friend's).
  static QStringList shown(const ContactListModel& list) {
    QStringList rows;
    for (const ContactRow& row : list.rows()) {
      // A strip is one row however many cards it holds, so it gives one string: a received and a
      // sent request side by side read "cards:received,sent".
      if (row.kind == u"cards") {
        QStringList kinds;
        for (const QVariant& card : row.cards) {
          // A card without a "kind" gives an invalid QVariant, whose toString() is empty; that is
          // what turns into "-".
          const QString kind = card.toMap().value("kind").toString();
          kinds << (kind.isEmpty() ? QStringLiteral("-") : kind);
        }
        rows << QStringLiteral("cards:") + kinds.join(u',');
        continue;
      }
      rows << row.kind + u':' + row.title + (row.action.isEmpty() ? QString() : u'/' + row.action);
    }
    return rows;
  }
  static int rowOf(const ContactListModel& list, const QString& key) {
    for (int row = 0; row < list.rows().size(); ++row) {
      if (list.rows()[row].key == key) return row;
    }
    // An absent key gives -1. The callers use the result as an index at once, so they ask only for
    // rows their own setup has brought about.
    return -1;
  }
  void disconnected(int count) {
    for (int i = 0; i < count; ++i) friendNamed(QStringLiteral("S-d%1").arg(i), QStringLiteral("D%1").arg(i))->connected = false;
  }
};

TEST_F(MobileContacts, HeadingsCountAndStripsHoldThreeCards) {
  peer_->nickname = QStringLiteral("Bob");
  peer_->markChanged();
  // With peer_ as the one connected friend, these two rows end every expected list. The button
  // names the order in force, here by name.
  const QStringList contacts{"section:联系人  1/名称", "contact:Bob"};
  struct Case {
    const char* what;
    std::function<void()> arrange;
    QStringList rows;
  };
  const Case cases[] = {
      {"friends only", [] {}, contacts},
      {"an expired sent request alone shows no requests", [&] { sent("S-x", kWeek); }, contacts},
      {"one received request: one card of three",
       [&] { received("S-r1", "r1"); },
       QStringList{"section:新的联系人请求  1/更多", "cards:received"} + contacts},
      {"received and waiting sent requests, newest first, three at most",
       [&] {
         // The last argument is the age in seconds, so 60 is the newest. The sent request of 240
         // is the fourth: the heading counts it, the strip leaves it out.
         received("S-r1", "r1", 60);
         sent("S-s1", 120);
         received("S-r2", "r2", 180);
         sent("S-s2", 240);
       },
       QStringList{"section:新的联系人请求  4/更多", "cards:received,sent,received"} + contacts},
      {"three disconnected friends: no 更多", [&] { disconnected(3); },
       QStringList{"section:断联人  3", "cards:-,-,-"} + contacts},
      {"four: three cards and 更多", [&] { disconnected(4); },
       QStringList{"section:断联人  4/更多", "cards:-,-,-"} + contacts},
      {"recoveries carry their count", [&] { recovery(peer_->sid); },
       QStringList{"section:恢复好友  1/全部确认", "recovery:Bob"} + contacts},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one account, so what the case before added has to go first. Only peer_
    // stays, told apart by pointer and not by name.
    account_->requests.clear();
    account_->pending.clear();
    account_->recoveries.clear();
    account_->friends.removeIf([&](const FriendPtr& contact) { return contact != peer_; });
    c.arrange();
    EXPECT_EQ(shown(*openTab()), c.rows);
  }
}

TEST_F(MobileContacts, ACardShowsItsNameTextAndWhen) {
  // Three times 3600 seconds is what the status below shows as three hours ago.
  received("S-r1", "Rita", 3 * 3600);
  account_->requests.last().greeting = QStringLiteral("我是 Rita");
  FriendPtr dan = friendNamed("S-d1", "Dan");
  dan->connected = false;
  dan->reapplyNote = QStringLiteral("还记得我吗");
  const auto tab = openTab();
  const QVariantMap request = tab->rows()[rowOf(*tab, "cards\nrequests")].cards.first().toMap();
  EXPECT_EQ(request.value("name").toString(), QStringLiteral("Rita"));
  EXPECT_EQ(request.value("text").toString(), QStringLiteral("我是 Rita"));
  EXPECT_EQ(request.value("status").toString(), QStringLiteral("3小时前"));
  const QVariantMap gone = tab->rows()[rowOf(*tab, "cards\ndisconnected")].cards.first().toMap();
  EXPECT_EQ(gone.value("key").toString(), QStringLiteral("S-d1")) << "the card re-applies to its SID";
  EXPECT_EQ(gone.value("text").toString(), QStringLiteral("还记得我吗"));
  EXPECT_EQ(gone.value("status").toString(), QStringLiteral("已断联"));
}

TEST_F(MobileContacts, ContactsGoByLowerCasedNameOrMostRecentlyAddedFirst) {
  peer_->nickname = QStringLiteral("Bob");
  peer_->markChanged();
  friendNamed("S-a", "aron");
  friendNamed("S-c", "Carl");
  const auto tab = openTab();
  EXPECT_TRUE(tab->sortByName());
  // mid(1) drops the heading. Compared without lower-casing, "aron" would come last, since
  // capitals sort before small letters.
  EXPECT_EQ(shown(*tab).mid(1), (QStringList{"contact:aron", "contact:Bob", "contact:Carl"}));
  tab->sectionAction(rowOf(*tab, "section\ncontacts"));
  EXPECT_FALSE(tab->sortByName());
  // The friends were added as Bob, aron, Carl, so the newest first is that order reversed.
  EXPECT_EQ(shown(*tab), (QStringList{"section:联系人  3/最近添加", "contact:Carl", "contact:aron", "contact:Bob"}));
}

TEST_F(MobileContacts, HeadingButtonsOpenTheirPages) {
  received("S-r1", "r1");
  disconnected(3);
  auto tab = openTab();
  tab->sectionAction(rowOf(*tab, "section\ndisconnected"));
  EXPECT_TRUE(home().paneKey().isEmpty()) << "three fit the strip: no page to open";
  tab->sectionAction(rowOf(*tab, "section\nrequests"));
  EXPECT_EQ(home().paneKeyParts(), QStringList{"requests"});
  // S-d3 is new here, which takes the friends past the three a strip holds; the open model has to
  // be told by notify() before its button opens the page.
  disconnected(4);
  notify();
  tab->sectionAction(rowOf(*tab, "section\ndisconnected"));
  EXPECT_EQ(home().paneKeyParts(), QStringList{"disconnected"});
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing

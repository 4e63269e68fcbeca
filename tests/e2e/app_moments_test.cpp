/*
 * Publishes one moment from Alice to Bob while Carol, also a friend of Alice, is left out, then
 * follows it through fetching, a like, a comment and its removal. Each person's copy lives in
 * their own account, where momentAt finds it by id and author. What one person does reaches the
 * others over the relay, so the test polls the receiving account before it reads the result.
 */
#include <gtest/gtest.h>

#include "app_chat_e2e.h"
#include "services/moments/moment_service.h"
#include "support/qt_await.h"
#include "support/wait_for.h"
#include "test_image.h"

// Moments between three application states through the real relay: the
// content and media as moment blobs, keys, likes, comments and the delete as
// 1:1 system messages.
namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;
using models::Moment;
using moments::MomentService;

class AppMomentsTest : public AppChatE2E {
 protected:
  static const Moment* momentAt(const Person& person, const QString& id, const QString& author) {
    return moments::findMoment(*person.account, id, author);
  }
};

TEST_F(AppMomentsTest, APostForOneFriendReachesOnlyThatFriendAndGoesWhenDeleted) {
  Person a = online("alice");
  Person b = online("bob");
  Person c = online("carol");
  befriend(a, b);
  befriend(a, c);
  const QByteArray picture = pngOf(40, 30);
  // The reader holds its own copy of the picture, so it can deliver the bytes whenever publish
  // asks; path stays empty as there is no file.
  const moments::MomentFile file{.reader = [picture]() -> QCoro::Task<QByteArray> { co_return picture; },
                                 .name = QStringLiteral("sea.png"),
                                 .mime = QStringLiteral("image/png"),
                                 .path = {}};
  const Moment sent = await(a.state().moments().publish(a.account, {file}, false, QStringLiteral("the sea"),
                                                        {friendOf(a, b.sid())}));
  EXPECT_TRUE(sent.unsent.isEmpty());

  ASSERT_TRUE(waitFor([&] {
    const Moment* copy = momentAt(b, sent.id, a.sid());
    return copy && copy->fetched && !copy->mediaPending;
  }));
  const Moment* atB = momentAt(b, sent.id, a.sid());
  EXPECT_EQ(atB->text, "the sea");
  ASSERT_EQ(atB->media.size(), 1);
  EXPECT_EQ(await(b.state().openMedia(b.account, atB->media[0])), picture);
  EXPECT_EQ(MomentService::badge(*b.account), 1);

  await(b.state().moments().like(b.account, *atB, true));
  // Looked up again, since the like may have changed the list that atB points into.
  await(b.state().moments().comment(b.account, *momentAt(b, sent.id, a.sid()), QStringLiteral("lovely")));
  // One like and one comment make two notices, both still unread below.
  ASSERT_TRUE(waitFor([&] { return MomentService::notices(*a.account).size() == 2; }));
  const Moment* own = momentAt(a, sent.id, a.sid());
  EXPECT_EQ(MomentService::likers(*a.account, *own), QList<QString>{b.sid()});
  ASSERT_EQ(MomentService::comments(*a.account, *own).size(), 1);
  EXPECT_EQ(MomentService::comments(*a.account, *own)[0].text, "lovely");
  EXPECT_EQ(MomentService::unreadNotices(*a.account), 2);

  await(a.state().moments().remove(a.account, *own));
  EXPECT_TRUE(a.account->moments.isEmpty());
  // Alice's list is emptied by her own call; Bob's follows once the delete has reached him.
  ASSERT_TRUE(waitFor([&] { return b.account->moments.isEmpty(); }));
  // C was never a viewer: no key came, so nothing was ever kept.
  EXPECT_TRUE(c.account->moments.isEmpty());
  EXPECT_EQ(c.account->unseen, 0);
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing

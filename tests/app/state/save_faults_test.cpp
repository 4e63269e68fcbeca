#include <gtest/gtest.h>

#include "app_state_fixture.h"
#include "services/favorites/favorite_service.h"
#include "state/conversations/failure_scopes.h"
#include "state/start_up.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

models::Message text(const QString& id, const QString& body) {
  return models::Message(
      models::Message::Fields{.id = id, .at = models::timeFromSeconds(1'750'000'000), .text = body});
}

bool succeeds(QCoro::Task<void> task) {
  try {
    await(std::move(task));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Which file step fails: the nth write (appends and whole-file writes) or the nth rename.
struct Fault {
  const char* name;
  int write;
  int rename;
};

class SaveChainFault : public AppStateTest, public ::testing::WithParamInterface<Fault> {};

// A new thread's first line, a replacement that rewrites its log and a second
// line, with one file step failing: each failed step reaches only its caller
// and leaves the log as it was, and what a restart finds is exactly what the
// steps that succeeded wrote.
TEST_P(SaveChainFault, CostsOnlyTheStepItHits) {
  const MasterPtr identity = addIdentity("m1");
  const AccountPtr account = addAccount(*identity, "u1");
  const ConversationPtr chat = state().conversationWith(account, addFriend(*account, "S-bob"));
  const models::Message first = text("01890000-0000-7000-8000-000000000001", "first");
  const models::Message edited = text("01890000-0000-7000-8000-000000000001", "edited");
  const models::Message second = text("01890000-0000-7000-8000-000000000002", "second");

  files_.failWrite(GetParam().write);
  files_.failRename(GetParam().rename);
  QStringList expected;
  int failed = 0;
  const auto step = [&](QCoro::Task<void> task) {
    const bool ok = succeeds(std::move(task));
    failed += ok ? 0 : 1;
    return ok;
  };
  chat->messages().append(first);
  if (step(state().persist(account, chat, first))) expected = {"first"};
  const auto replacing = [&]() -> QCoro::Task<void> {
    const bool found = co_await state().replaceMessage(account, chat, first, edited);
    EXPECT_TRUE(found);
  };
  if (step(replacing())) expected = {"edited"};
  chat->messages().append(second);
  if (step(state().persist(account, chat, second))) expected << "second";
  files_.heal();
  ASSERT_EQ(failed, 1);

  restart();
  QStringList loaded;
  for (const auto& message : state().masters().first()->subs.first()->conversations.first()->messages()) {
    loaded << message.text();
  }
  EXPECT_EQ(loaded, expected);
}

INSTANTIATE_TEST_SUITE_P(SaveChain, SaveChainFault,
                         ::testing::Values(Fault{"FirstAppend", 1, 0}, Fault{"Rewrite", 2, 0},
                                           Fault{"RewriteRename", 0, 1}, Fault{"SecondAppend", 3, 0}),
                         [](const auto& fault) { return std::string(fault.param.name); });

using StoreHealthTest = AppStateTest;

// A full disk is noted once, however many writes then fail, and the note
// goes with the first write that succeeds again.
TEST_F(StoreHealthTest, AFullDiskIsNotedOnceUntilAWriteSucceeds) {
  const MasterPtr identity = addIdentity("m1");
  const AccountPtr account = addAccount(*identity, "u1");
  const ConversationPtr chat = state().conversationWith(account, addFriend(*account, "S-bob"));
  const int& notifications = countNotifications();
  files_.fill();
  for (int n = 1; n <= 2; ++n) {
    const models::Message message = text(QStringLiteral("01890000-0000-7000-8000-00000000000%1").arg(n), "full");
    chat->messages().append(message);
    EXPECT_FALSE(succeeds(state().persist(account, chat, message)));
  }
  EXPECT_TRUE(state().storeUnwritable());
  const int whileFull = notifications;
  EXPECT_EQ(whileFull, 1);

  files_.heal();
  const models::Message later = text("01890000-0000-7000-8000-000000000003", "space again");
  chat->messages().append(later);
  EXPECT_TRUE(succeeds(state().persist(account, chat, later)));
  EXPECT_FALSE(state().storeUnwritable());
  EXPECT_EQ(notifications, whileFull + 1);
}

// The sealed side files go through the same note: a draft kept while the
// disk is full shows it, and the next kept draft clears it.
TEST_F(StoreHealthTest, ASideFileWriteNotesTheSpaceToo) {
  const MasterPtr identity = addIdentity("m1");
  const AccountPtr account = addAccount(*identity, "u1");
  files_.fill();
  await(state().keepComposerDraft(account, chatDraftKey("S-bob", {}), "while full"));
  EXPECT_TRUE(state().storeUnwritable());
  files_.heal();
  await(state().keepComposerDraft(account, chatDraftKey("S-bob", {}), "space again"));
  EXPECT_FALSE(state().storeUnwritable());
}

// The favorites and stickers services write the store themselves and note
// the space the same way.
TEST_F(StoreHealthTest, TheFavoritesAndStickersWritesNoteTheSpaceToo) {
  const MasterPtr identity = addIdentity("m1");
  const AccountPtr account = addAccount(*identity, "u1");
  const std::unique_ptr<favorites::FavoriteService> favorites = stateFavoriteService(state(), clock_);
  await(favorites->load(account));
  await(state().stickers().load(account));
  const auto favorite = [&](int n) {
    const models::Message message = text(QStringLiteral("01890000-0000-7000-8000-00000000000%1").arg(n), "kept");
    const models::FavSource source{.chatKind = models::FavChatKind::single, .chatId = "S-bob", .msgIds = {message.id()}};
    return await(favorites->addMessages(account, source, {message}));
  };
  const auto sticker = [&](int n) { return succeeds(discardResult(state().stickers().add(account, QByteArray(n, 's'), "image/png"))); };

  files_.fill();
  EXPECT_EQ(favorite(1), favorites::FavAddResult::failed);
  EXPECT_TRUE(state().storeUnwritable());
  files_.heal();
  EXPECT_EQ(favorite(2), favorites::FavAddResult::added);
  EXPECT_FALSE(state().storeUnwritable());

  files_.fill();
  EXPECT_FALSE(sticker(1));
  EXPECT_TRUE(state().storeUnwritable());
  files_.heal();
  EXPECT_TRUE(sticker(2));
  EXPECT_FALSE(state().storeUnwritable());
}

}  // namespace
}  // namespace velaro::app::testing

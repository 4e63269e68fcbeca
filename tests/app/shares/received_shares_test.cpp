/*
 * Checks which messages of an account are listed as received notes and links, how the source label
 * of each is built, and which resolver opens its link. The fixture joins one account to a
 * one-to-one conversation and a group; the tests fill these with messages or hand single shares to
 * the functions, with FakeShareState answering for the state. A last test, without the fixture,
 * covers ShareReceiver: how it splits shared items into texts and files, and how a share stays
 * pending between hand and consume.
 */
#include "shares/received_shares.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "shares/share_receiver.h"
#include "support/qt_await.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

using models::Message;

// Sets only the id and the time, so whatever else matters to a test shows up in its own change.
Message::Fields incoming(QString id, std::int64_t ms) {
  Message::Fields f;
  f.id = std::move(id);
  f.at = models::timeFromMilliseconds(ms);
  return f;
}

Message note(QString id, std::int64_t ms) {
  Message::Fields f = incoming(std::move(id), ms);
  f.media = MediaInfo{};
  f.media->mime = QStringLiteral("application/vnd.sorvani.note");
  return Message(f);
}

// The flag and the text are both needed: receivedLinks skips a message without the flag and one
// whose text the link test refuses.
Message link(QString id, std::int64_t ms, QString text = QStringLiteral("https://example.com/")) {
  Message::Fields f = incoming(std::move(id), ms);
  f.link = true;
  f.text = std::move(text);
  return Message(f);
}

// Edits a copy of the fields and builds a new message, so one message can serve as the base of
// several variants.
template <class Change>
Message changed(Message message, Change change) {
  Message::Fields f = message.fields();
  change(f);
  return Message(f);
}

class ReceivedSharesTest : public ::testing::Test {
 protected:
  ReceivedSharesTest() : master(QStringLiteral("m"), SecretBytes::copyOf(QByteArray(32, 1))) {
    account = std::make_shared<models::SubAccount>(SubAccountKeys{.sid = "own", .uid = "u1", .username = "me"}, master);
    alice = std::make_shared<models::Friend>(QStringLiteral("alice-sid"));
    alice->nickname = QStringLiteral("Alice");
    chat = std::make_shared<models::Conversation>(alice);
    group = std::make_shared<models::Group>();
    group->name = QStringLiteral("Hikers");
    account->conversations = {chat};
    account->groups = {group};
  }

  // Keeps the order of the shares, so a comparison checks the sorting as well as the choice.
  static QStringList ids(const QList<ReceivedShare>& shares) {
    QStringList out;
    for (const ReceivedShare& share : shares) out.push_back(share.message.id());
    return out;
  }

  // Declared before the account that is built with it, so it is destroyed after the fixture's
  // pointer to that account.
  models::MasterAccount master;
  std::shared_ptr<models::SubAccount> account;
  std::shared_ptr<models::Friend> alice;
  std::shared_ptr<models::Conversation> chat;
  std::shared_ptr<models::Group> group;
  LinkMessageTest isLink = [](const QString& text) { return text.startsWith(QLatin1String("https://")) && !text.contains(' '); };
};

TEST_F(ReceivedSharesTest, OnlyMessagesOthersSentAndStillShow) {
  // Each message to be left out differs from a listed one in a single respect and is newer (50 to
  // 58) than those kept, so one let through would change the expected list.
  chat->messages() = {
      note("n1", 10),
      changed(note("own", 50), [](auto& f) { f.out = true; }),
      changed(note("burn", 51), [](auto& f) { f.burnTtl = 10; }),
      changed(note("sealed", 52), [](auto& f) { f.sealed = QByteArray("x"); }),
      changed(note("burned", 53), [](auto& f) { f.burned = models::BurnEnd::viewed; }),
      changed(note("system", 54), [](auto& f) { f.system = true; }),
      link("l1", 20),
      changed(link("recalled", 55), [](auto& f) { f.recalled = true; }),
      changed(link("with-place", 56), [](auto& f) { f.location = LocationInfo{}; }),
      link("words", 57, QStringLiteral("https://example.com/ and more")),
      changed(link("no-flag", 58), [](auto& f) { f.link = false; }),
  };
  group->messages() = {note("n2", 30), link("l2", 5)};
  // Conversation and group are merged, newest first: n2 at 30 comes from the group and precedes n1
  // at 10 from the chat.
  EXPECT_EQ(ids(receivedNotes(*account)), (QStringList{"n2", "n1"}));
  EXPECT_EQ(ids(receivedLinks(*account, isLink)), (QStringList{"l1", "l2"}));
}

// Puts its arguments into each answer, so the result shows which function was called and with
// what.
class FakeShareState final : public ReceivedShareState {
 public:
  QString memberName(const models::SubAccount&, const models::Group&, const QString& sid) const override {
    return QStringLiteral("member ") + sid;
  }
  QCoro::Task<QString> linkToOpen(std::shared_ptr<models::SubAccount>, std::shared_ptr<models::Friend> contact,
                                  models::Message message) override {
    co_return QStringLiteral("1:1 ") + contact->sid + QLatin1Char(' ') + message.id();
  }
  QCoro::Task<QString> groupLinkToOpen(std::shared_ptr<models::SubAccount>, std::shared_ptr<models::Group> g,
                                       models::Message message) override {
    co_return QStringLiteral("group ") + g->name + QLatin1Char(' ') + message.id();
  }
};

TEST_F(ReceivedSharesTest, SourcesAndResolvers) {
  const Message broadcast = changed(link("b", 1), [](auto& f) { f.notice = QStringLiteral("notice-1"); });
  const Message authorised = changed(link("a", 2), [](auto& f) { f.linkAuth = LinkAuthInfo{}; });
  // Built from the authorised link, so it keeps the id "a"; only the prefix of the answers below
  // tells the two routes apart.
  const Message inGroup = changed(authorised, [](auto& f) { f.from = QStringLiteral("bob"); });
  FakeShareState state;
  // A share names either a contact or a group, the other being null, and that decides the form of
  // the label.
  EXPECT_EQ(receivedShareSource(state, *account, {link("p", 1), alice, nullptr}), QStringLiteral("Alice"));
  EXPECT_EQ(receivedShareSource(state, *account, {broadcast, alice, nullptr}), QStringLiteral("Alice · 群发"));
  EXPECT_EQ(receivedShareSource(state, *account, {inGroup, nullptr, group}), QStringLiteral("member bob · Hikers"));

  // A link without linkAuth gets an empty resolver, which callers must test for before calling it.
  EXPECT_FALSE(receivedLinkResolver(state, account, {link("p", 1), alice, nullptr}));
  const LinkResolver direct = receivedLinkResolver(state, account, {authorised, alice, nullptr});
  const LinkResolver grouped = receivedLinkResolver(state, account, {inGroup, nullptr, group});
  EXPECT_EQ(velaro::testing::await(direct()), QStringLiteral("1:1 alice-sid a"));
  EXPECT_EQ(velaro::testing::await(grouped()), QStringLiteral("group Hikers a"));
}

TEST(ShareReceiverTest, SplitsTextsFromFiles) {
  QTemporaryDir folder;
  const QString photo = folder.filePath(QStringLiteral("photo.png"));
  QFile file(photo);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("png");
  // Closing writes out the buffered bytes, which load() reads back further down.
  file.close();
  const SplitShare split = ShareReceiver::split({
      {QStringLiteral("hello"), {}, SharedItemKind::text},
      {photo, {}, SharedItemKind::image},
      {QStringLiteral("https://example.com/"), {}, SharedItemKind::url},
      {folder.filePath(QStringLiteral("gone.bin")), QStringLiteral("application/x-thing"), SharedItemKind::file},
  });
  EXPECT_EQ(split.texts, (QStringList{"hello", "https://example.com/"}));
  // Stops the test on a wrong count, since the lines below index both entries.
  ASSERT_EQ(split.files.size(), 2);
  EXPECT_EQ(split.files[0].name, QStringLiteral("photo.png"));
  // The photo came without a type and split fills one in; the second file keeps the type it was
  // given.
  EXPECT_EQ(split.files[0].mimeType, QStringLiteral("image/png"));
  EXPECT_EQ(split.files[0].load(), QByteArray("png"));
  EXPECT_EQ(split.files[1].mimeType, QStringLiteral("application/x-thing"));
  // A missing file does not make split fail; the error comes only when its content is loaded.
  EXPECT_THROW(split.files[1].load(), std::runtime_error);

  ShareReceiver receiver;
  EXPECT_FALSE(receiver.pending());
  receiver.hand({{QStringLiteral("t"), {}, SharedItemKind::text}});
  // Reading the pending share does not take it; it stays until consume is called.
  EXPECT_EQ(receiver.pending()->size(), 1);
  receiver.consume();
  EXPECT_FALSE(receiver.pending());
}

}  // namespace
}  // namespace velaro::app

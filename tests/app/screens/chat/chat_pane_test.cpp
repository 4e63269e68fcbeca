// The 1:1 pane over a real application state: its header and banners,
// marking read while shown, the pins it offers and sending.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <functional>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "chat/chat_links.h"
#include "chat_builders.h"
#include "forwarding/forward_hooks.h"
#include "invites/invite_link.h"
#include "model_signals.h"
#include "screens/chat/chat_pane_model.h"
#include "support/recording_channels.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

class ChatPane : public DesktopChatTest {
 protected:
  std::unique_ptr<ChatPaneModel> open(const FriendPtr& contact, const QString& notice = {}) {
    return openPane(contact, notice);
  }
};

TEST_F(ChatPane, BannersTellWhyMessagesCannotGoOrCome) {
  struct Case {
    const char* name;
    bool demo = false;
    bool keys = true;
    bool inUseElsewhere = false;
    QString relayError;
    bool relayMissing = false;
    bool storeFull = false;
    QStringList banners;
  };
  const QString keys = "正在和对方交换密钥，暂时不能发消息";
  const QString elsewhere = "这个账号已在另一台设备上使用，本机收不到新消息";
  const QString gone = "中继上已没有这个账号（可能已在别处删除），本机收不到新消息";
  const QString missing = "对方已不在此中继";
  const QString full = "本机存储空间不足或无法写入：新消息会先留在中继上，腾出空间后就能收到";
  const Case cases[] = {
      {.name = "all is well"},
      {.name = "no friend key yet", .keys = false, .banners = {keys}},
      {.name = "a demo friend never waits for keys", .demo = true, .keys = false},
      {.name = "in use elsewhere", .inUseElsewhere = true, .banners = {elsewhere}},
      {.name = "gone from the relay", .relayError = "not_found", .banners = {gone}},
      {.name = "in use elsewhere hides gone", .inUseElsewhere = true, .relayError = "not_found", .banners = {elsewhere}},
      {.name = "another relay error", .relayError = "rate_limited"},
      {.name = "the friend left the relay", .relayMissing = true, .banners = {missing}},
      {.name = "everything at once", .keys = false, .inUseElsewhere = true, .relayMissing = true,
       .banners = {keys, elsewhere, missing}},
      {.name = "the store cannot write", .storeFull = true, .banners = {full}},
  };
  for (const Case& test : cases) {
    const FriendPtr contact = addFriend(*account_, QString("S-%1").arg(test.name));
    contact->demo = test.demo;
    if (test.keys) contact->peerFkPub = QByteArray(32, 'k');
    contact->relayMissing = test.relayMissing;
    contact->markChanged();
    account_->net().inUseElsewhere = test.inUseElsewhere;
    account_->setRelayError(test.relayError.isEmpty() ? std::nullopt : std::optional<QString>(test.relayError));
    state().setStoreUnwritable(test.storeFull);
    EXPECT_EQ(open(contact)->banners(), test.banners) << test.name;
  }
}

TEST_F(ChatPane, ANoticeThreadHasItsTagAndNoCallsOrNudges) {
  const auto privateChat = open(peer_);
  EXPECT_EQ(privateChat->title(), "Bob");
  EXPECT_EQ(privateChat->tag(), "");
  EXPECT_TRUE(privateChat->canNudge());
  EXPECT_TRUE(privateChat->canCall());
  const auto notice = open(peer_, "B1");
  EXPECT_EQ(notice->tag(), "通知");
  EXPECT_EQ(notice->composer().hint(), "回复通知");
  EXPECT_FALSE(notice->canNudge());
  EXPECT_FALSE(notice->canCall());
  peer_->demo = true;
  peer_->markChanged();
  EXPECT_FALSE(open(peer_)->canCall());
  EXPECT_FALSE(open(peer_)->canNudge());
}

TEST_F(ChatPane, AShownThreadIsMarkedReadAfterEachChangeAndOnlyThatThread) {
  receive(peer_, 1, "private");
  receive(peer_, 2, "notice", "B1");
  receive(peer_, 3, "other notice", "B2");
  const ConversationPtr conversation = chat();
  {
    const auto pane = open(peer_, "B1");
    EXPECT_EQ(*conversation->noticeUnread.find("B1"), 1) << "not inside the opening itself";
    clock_.advance(0);
    EXPECT_EQ(conversation->noticeUnread.find("B1"), nullptr);
    EXPECT_EQ(*conversation->noticeUnread.find("B2"), 1);
    EXPECT_EQ(conversation->unread, 1);
  }
  const auto pane = open(peer_);
  clock_.advance(0);
  EXPECT_EQ(conversation->unread, 0);
  receive(peer_, 4, "while shown");
  clock_.advance(0);
  EXPECT_EQ(conversation->unread, 0) << "arriving messages are read at once";
  EXPECT_EQ(*conversation->noticeUnread.find("B2"), 1);
}

TEST_F(ChatPane, PinsOfTheThreadWithWhoPinnedThem) {
  receive(peer_, 1, "mine pinned");
  receive(peer_, 2, "bob pinned");
  receive(peer_, 3, "nobody recorded");
  receive(peer_, 4, "a notice pin", "B1");
  const ConversationPtr conversation = chat();
  const auto pin = [&](int n, const QString& by, qint64 ts) {
    conversation->applyPin(idOf(n), models::PinMark{.on = true, .ts = ts, .op = idOf(100 + n), .by = by});
  };
  pin(1, account_->sid(), 10);
  pin(2, peer_->sid, 20);
  pin(3, {}, 30);
  pin(4, peer_->sid, 40);
  const auto pane = open(peer_);
  QStringList lines;
  for (const PinnedEntry& entry : pane->pinned().entries()) lines << entry.text + "|" + entry.pinnedBy;
  EXPECT_EQ(lines, (QStringList{"nobody recorded|", "bob pinned|Bob", "mine pinned|u1"})) << "newest pin first";
  EXPECT_EQ(open(peer_, "B1")->pinned().entries().size(), 1) << "a notice thread shows only its own pins";

  ModelSignals signalLines(pane->messages());
  pane->pinned().click();
  EXPECT_EQ(pane->messages().highlightedId(), idOf(3)) << "a click on the bar jumps to the shown pin";
}

TEST_F(ChatPane, ATextFromTheComposerShowsAtTheBottomOfTheList) {
  peer_->demo = true;
  peer_->markChanged();
  const auto pane = open(peer_);
  EXPECT_FALSE(pane->hasMessages());
  ModelSignals signalLines(pane->messages());
  pane->composer().textEdited("  hello  ");
  await(pane->composer().sendText());
  EXPECT_TRUE(ui_.snacks.isEmpty());
  EXPECT_TRUE(pane->hasMessages());
  ASSERT_FALSE(signalLines.lines.isEmpty());
  EXPECT_EQ(signalLines.lines.first(), "insert 0-0");
  EXPECT_EQ(pane->messages().rows().first().message.text(), "hello");
}

TEST_F(ChatPane, AFailedSendGivesTheTextBackWithTheReason) {
  const auto pane = open(peer_);
  pane->composer().textEdited("hello");
  await(pane->composer().sendText());
  EXPECT_EQ(pane->composer().text(), "hello");
  ASSERT_EQ(ui_.snacks.size(), 1);
  EXPECT_TRUE(ui_.snacks[0].first.startsWith("发送失败：")) << ui_.snacks[0].first.toStdString();
}

// Typed and not sent: kept a moment after typing stops, it is back in the
// composer after the program was killed; once sent, the composer starts empty.
TEST_F(ChatPane, TheComposersUnsentTextOutlivesAKill) {
  peer_->demo = true;
  peer_->markChanged();
  int renames = 0;
  // The kill comes once the kept draft's file is in place.
  const auto killAndReopen = [&](int renamesBefore) {
    EXPECT_TRUE(until([&] { return files_.renames() > renamesBefore; }));
    crash();
    reload();
    // Demo friends stay local: the send after the restart needs no relay.
    peer_->demo = true;
    return open(peer_);
  };
  {
    const auto pane = open(peer_);
    pane->composer().textEdited("half a tho");
    clock_.advance(ComposerModel::kDraftKeepDelayMs / 2);
    pane->composer().textEdited("half a thought");
    clock_.advance(ComposerModel::kDraftKeepDelayMs - 1);
    EXPECT_EQ(state().composerDraft(*account_, chatDraftKey(peer_->sid, {})), "");
    renames = files_.renames();
    clock_.advance(1);
  }
  auto pane = killAndReopen(renames);
  EXPECT_EQ(pane->composer().text(), "half a thought");
  EXPECT_EQ(open(peer_, "B1")->composer().text(), "") << "a notice thread has its own draft";

  await(pane->composer().sendText());
  renames = files_.renames();
  clock_.advance(ComposerModel::kDraftKeepDelayMs);
  pane.reset();
  EXPECT_EQ(killAndReopen(renames)->composer().text(), "");
}

// Typed and left as the window loses the focus or closes: kept at once, not
// a moment later, so that a kill right after loses none of it.
TEST_F(ChatPane, TheDraftIsKeptAtOnceWhenTheWindowLosesTheFocusOrCloses) {
  peer_->demo = true;
  peer_->markChanged();
  const QString key = chatDraftKey(peer_->sid, {});
  const std::pair<const char*, std::function<void()>> leavings[] = {
      {"focus lost", [] { emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive); }},
      {"window closed", [] { emit qGuiApp->lastWindowClosed(); }},
  };
  for (const auto& [leaving, leave] : leavings) {
    SCOPED_TRACE(leaving);
    const auto pane = open(peer_);
    pane->composer().textEdited(QString::fromUtf8(leaving));
    const int renames = files_.renames();
    leave();
    EXPECT_EQ(state().composerDraft(*account_, key), QString::fromUtf8(leaving));
    ASSERT_TRUE(until([&] { return files_.renames() > renames; }));
    crash();
    reload();
    peer_->demo = true;
    EXPECT_EQ(open(peer_)->composer().text(), QString::fromUtf8(leaving));
  }
}

// A text the relay did not answer shows it waits; refused on a later
// attempt, its line says why and a tap on it sends it again.
TEST_F(ChatPane, AWaitingOrRefusedTextIsMarkedAndARefusedOneRetriesOnATap) {
  peer_->peerFkPub = QByteArray(32, 'k');
  peer_->myFk = FkKeys{.pub = QByteArray(32, 'p')};
  peer_->keybookRequestedAt = clock_.nowSeconds();
  peer_->markChanged();
  state().setMaster(identity_);
  const auto answer = [&](int status) {
    http_.scripted.assign(4, HttpAnswer{.status = status, .body = R"({"error":"bad_request"})"});
  };
  answer(503);
  const auto pane = open(peer_);
  pane->composer().textEdited("hello");
  await(pane->composer().sendText());
  EXPECT_TRUE(ui_.snacks.isEmpty());
  const QString id = pane->messages().rows().first().message.id();
  const auto bubble = [&] { return pane->messages().bubbleAt(pane->messages().rowOf(id)); };
  EXPECT_EQ(bubble()->footer(), "🕓 等待发送");
  EXPECT_FALSE(bubble()->footerAlert());

  answer(400);
  await(state().resendUnsent());
  EXPECT_TRUE(bubble()->footer().startsWith("❗ ")) << bubble()->footer().toStdString();
  EXPECT_TRUE(bubble()->footer().endsWith(" · 重试"));
  EXPECT_TRUE(bubble()->footerAlert());

  answer(200);
  bubble()->tapFooter();
  ASSERT_TRUE(until([&] { return state().unsentTexts(*account_).isEmpty(); }));
  EXPECT_EQ(bubble()->footer(), "");
  EXPECT_EQ(pane->messages().rows().size(), 1);
}

TEST_F(ChatPane, ATapOnAReceivedCardShowsItAsReferableAndAnInvalidCardIsText) {
  const auto cardMessage = [&](int n, CardInfo card) {
    clock_.advance(1000);
    models::Message::Fields fields = fromFriend(n, "card", clock_.nowMs()).fields();
    fields.card = std::move(card);
    await(state().receiveMessage(account_, peer_, models::Message(fields), false));
  };
  cardMessage(1, CardInfo{.sid = "S-ann", .username = "ann", .invite = {}, .avatar = {}, .nickname = "Ann"});
  invites::InviteLink foreign{.h = "S-other", .e = models::timeFromMilliseconds(clock_.nowMs() + 60'000), .t = "t"};
  cardMessage(2, CardInfo{.sid = "S-ann", .username = "ann", .invite = foreign.toUri(), .avatar = {}, .nickname = {}});
  const auto pane = open(peer_);
  MessageListModel& list = pane->messages();

  MessageBubbleModel* card = list.bubbleAt(list.rowOf(idOf(1)));
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->body(), "card");
  EXPECT_TRUE(card->tappable());
  card->tap();
  ASSERT_TRUE(until([&] { return cards_.shown.size() == 1; }));
  EXPECT_EQ(cards_.shown[0].sid, "S-ann");
  EXPECT_TRUE(cards_.shown[0].referable) << "a card received in a 1:1 chat may be asked for without invitation";

  MessageBubbleModel* invalid = list.bubbleAt(list.rowOf(idOf(2)));
  ASSERT_NE(invalid, nullptr);
  EXPECT_EQ(invalid->body(), "text") << "a card whose invitation names someone else shows its text";
  EXPECT_FALSE(invalid->tappable());
}

TEST_F(ChatPane, APictureOrAnAlbumTileOpensTheViewerOnThatMessage) {
  const auto picture = [&](int n) {
    clock_.advance(1000);
    models::Message::Fields fields = fromFriend(n, "", clock_.nowMs()).fields();
    fields.media = MediaInfo{.kind = "image", .url = QStringLiteral("https://blob/%1").arg(n)};
    await(state().receiveMessage(account_, peer_, models::Message(fields), false));
  };
  picture(1);
  receive(peer_, 2, "between");
  for (int n = 3; n <= 6; ++n) picture(n);
  const auto pane = open(peer_);
  MessageListModel& list = pane->messages();
  const QList<QString> media{idOf(1), idOf(3), idOf(4), idOf(5), idOf(6)};

  MessageBubbleModel* single = list.bubbleAt(list.rowOf(idOf(1)));
  ASSERT_NE(single, nullptr);
  single->openMedia();
  ASSERT_TRUE(until([&] { return viewer_.opened == 1; }));
  EXPECT_EQ(viewer_.shownIds(), media);
  EXPECT_EQ(viewer_.shown->initial, 0);

  MessageBubbleModel* album = list.bubbleAt(list.rowOf(idOf(5)));
  ASSERT_NE(album, nullptr);
  ASSERT_EQ(album->input().album.size(), 4);
  album->openAlbumItem(2);
  ASSERT_TRUE(until([&] { return viewer_.opened == 2; }));
  EXPECT_EQ(viewer_.shownIds(), media);
  EXPECT_EQ(viewer_.shown->initial, 3) << "the third tile is the thread's fourth picture";
}

TEST_F(ChatPane, AnAlbumsMenuActsOnEveryPictureOfTheAlbum) {
  peer_->demo = true;
  peer_->markChanged();
  for (int n = 1; n <= 4; ++n) {
    clock_.advance(1000);
    models::Message::Fields fields = fromFriend(n, "", clock_.nowMs()).fields();
    fields.media = MediaInfo{.kind = "image", .url = QStringLiteral("https://blob/%1").arg(n), .name = "p.jpg"};
    await(state().receiveMessage(account_, peer_, models::Message(fields), false));
  }
  const auto pane = open(peer_);
  const QList<QString> ids{idOf(1), idOf(2), idOf(3), idOf(4)};
  MessageBubbleModel* album = pane->messages().bubbleAt(pane->messages().rowOf(idOf(1)));
  ASSERT_NE(album, nullptr);
  ASSERT_EQ(album->input().album.size(), 4);
  ASSERT_TRUE(album->input().options);
  EXPECT_EQ(album->input().options->ids(), (QStringList{"reply", "forward", "favorite", "delete"}))
      << "the album's own menu, not its first picture's";

  const ForwardHooks saved = forwardHooks();
  QList<QStringList> forwarded;
  forwardHooks().openAll = [&](QObject*, AccountPtr, QList<models::Message> messages) {
    QStringList shown;
    for (const models::Message& message : messages) shown.append(message.id());
    forwarded.append(shown);
  };
  emit album->actionChosen("forward");
  forwardHooks() = saved;
  EXPECT_EQ(forwarded, QList<QStringList>{ids});

  ui_.confirmAnswers = {false, true};
  emit album->actionChosen("delete");
  ASSERT_TRUE(until([&] { return ui_.confirms.size() == 1; }));
  EXPECT_EQ(chat()->messages().size(), 4) << "nothing goes without the yes";
  album = pane->messages().bubbleAt(pane->messages().rowOf(idOf(1)));
  ASSERT_NE(album, nullptr);
  emit album->actionChosen("delete");
  ASSERT_TRUE(until([&] { return chat()->messages().isEmpty(); }));
  EXPECT_EQ(ui_.confirms.last().title, "删除这 4 项？");
}

TEST_F(ChatPane, ATapOnAPlaceOpensItsDialogAndOtherBubblesOpenNone) {
  const LocationInfo bund{.lat = 31.2304, .lng = 121.4737, .name = QStringLiteral("外滩")};
  clock_.advance(1000);
  models::Message::Fields fields = fromFriend(1, "", clock_.nowMs()).fields();
  fields.location = bund;
  await(state().receiveMessage(account_, peer_, models::Message(fields), false));
  receive(peer_, 2, "a text");
  const auto pane = open(peer_);
  MessageListModel& list = pane->messages();

  MessageBubbleModel* text = list.bubbleAt(list.rowOf(idOf(2)));
  ASSERT_NE(text, nullptr);
  text->tap();
  MessageBubbleModel* place = list.bubbleAt(list.rowOf(idOf(1)));
  ASSERT_NE(place, nullptr);
  EXPECT_TRUE(place->tappable());
  place->tap();
  ASSERT_TRUE(until([&] { return !locations_.shown.isEmpty(); }));
  EXPECT_EQ(locations_.shown, QList<LocationInfo>{bund}) << "only the place's tap opens it, with that place";
}

TEST_F(ChatPane, BubbleMenuEntriesGoToTheSharedActions) {
  peer_->demo = true;
  peer_->markChanged();
  receive(peer_, 1, "hello there");
  const auto pane = open(peer_);
  QString id = chat()->messages().first().id();
  const auto choose = [&](const QString& key) {
    MessageBubbleModel* bubble = pane->messages().bubbleAt(pane->messages().rowOf(id));
    ASSERT_NE(bubble, nullptr);
    emit bubble->actionChosen(key);
  };
  for (const QString key : {"reply", "copy", "react:👍", "pin", "translate"}) choose(key);
  EXPECT_TRUE(pane->replying());
  EXPECT_EQ(pane->replyTitle(), "回复 Bob");
  EXPECT_EQ(clipboard_.contents, "hello there");
  EXPECT_EQ(chat()->reactionsOf(id).size(), 1);
  EXPECT_TRUE(chat()->isPinned(id));
  clock_.advance(10);  // a later mark
  choose("pin");
  EXPECT_FALSE(chat()->isPinned(id)) << "a pinned message's \"pin\" entry unpins it";

  struct Case {
    QString key;
    QString expected;
  };
  models::Message::Fields fields = fromFriend(2, "hola", clock_.nowMs()).fields();
  fields.tr = "translated";
  fields.stt = "transcribed";
  await(state().receiveMessage(account_, peer_, models::Message(fields), false));
  id = idOf(2);
  for (const Case& test : {Case{"copyTranslation", "translated"}, Case{"copyTranscript", "transcribed"}}) {
    choose(test.key);
    EXPECT_EQ(clipboard_.contents, test.expected) << test.key.toStdString();
  }
}

TEST_F(ChatPane, AMessagesForwardGoesToTheForwardHookWithThePaneAsItsContext) {
  const auto pane = open(peer_);
  const ForwardHooks saved = forwardHooks();
  QList<std::pair<QObject*, QString>> asked;
  forwardHooks().open = [&](QObject* context, AccountPtr, models::Message message) {
    asked.append({context, message.text()});
  };
  await(pane->actions().runMessageAction(fromFriend(1, "hi", clock_.nowMs()), "forward"));
  forwardHooks() = saved;
  EXPECT_EQ(asked, (QList<std::pair<QObject*, QString>>{{pane.get(), "hi"}}));
}

TEST_F(ChatPane, TheLinkListOpensForwardsAndDeletesTheThreadsAddresses) {
  peer_->demo = true;
  peer_->markChanged();
  receive(peer_, 1, "no address here");
  const auto pane = open(peer_);
  EXPECT_FALSE(pane->hasLinks()) << "no button without an address";
  const QString address = "https://example.org/a";
  clock_.advance(1000);
  models::Message::Fields fields = fromFriend(2, address, clock_.nowMs()).fields();
  fields.link = true;
  await(state().receiveMessage(account_, peer_, models::Message(fields), false));
  receive(peer_, 3, "https://example.org/a", "B1");
  EXPECT_TRUE(pane->hasLinks());
  EXPECT_FALSE(open(peer_, "B2")->hasLinks()) << "a notice thread lists only its own addresses";
  pane->reloadLinks();
  EXPECT_EQ(qobject_cast<chat::ChatLinksListModel*>(pane->linksObject())->count(), 1);

  pane->chooseLink(address);
  EXPECT_EQ(browser_.opened, (QStringList{address})) << "opened at once, without a question";
  EXPECT_TRUE(ui_.confirms.isEmpty()) << "no question asked";
  QStringList forwarded;
  // The address goes as a plain text message of mine.
  pane->actions().forward = [&](const models::Message& message) {
    if (message.out() && !message.link()) forwarded << message.text();
  };
  pane->chooseLink(chat::linkForwardValue(address));
  EXPECT_EQ(forwarded, (QStringList{address}));

  ui_.confirmAnswers = {false, true};
  pane->chooseLink(chat::linkDeleteValue(address));
  EXPECT_TRUE(pane->hasLinks()) << "declined: nothing deleted";
  pane->chooseLink(chat::linkDeleteValue(address));
  EXPECT_FALSE(pane->hasLinks());
  EXPECT_EQ(chat()->messages().size(), 2) << "the notice thread's copy stays";
}

TEST_F(ChatPane, ALinkInABubbleShowsItsSiteAndOpensAfterTheQuestion) {
  peer_->demo = true;
  peer_->markChanged();
  const QString address = "https://www.example.org/a/";
  models::Message::Fields fields = fromFriend(1, address, clock_.nowMs()).fields();
  fields.link = true;
  await(state().receiveMessage(account_, peer_, models::Message(fields), false));
  const auto pane = open(peer_);
  MessageBubbleModel* bubble = pane->messages().bubbleAt(pane->messages().rowOf(idOf(1)));
  ASSERT_NE(bubble, nullptr);
  EXPECT_EQ(bubble->link().value("name"), "example.org") << "the site's name until the page has one";
  EXPECT_TRUE(bubble->link().value("marked").toBool());

  ui_.confirmAnswers = {false, true};
  bubble->openLink();
  EXPECT_TRUE(browser_.opened.isEmpty()) << "declined";
  ASSERT_EQ(ui_.confirms.size(), 1);
  EXPECT_TRUE(ui_.confirms[0].content.contains(address)) << "the question shows the address as sent";
  bubble->openLink();
  EXPECT_EQ(browser_.opened, (QStringList{address}));
}

TEST_F(ChatPane, TheUnreadDividerStaysAboveTheFirstUnreadWhileThePaneLives) {
  const ConversationPtr conversation = chat();
  for (int i = 1; i <= 20; ++i) {
    models::Message::Fields fields{.id = idOf(i), .out = i % 2 == 0, .at = models::timeFromMilliseconds(clock_.nowMs() + i),
                                   .text = QString("m%1").arg(i)};
    conversation->messages().append(models::Message(fields));
  }
  conversation->unread = 5;
  const auto pane = open(peer_);
  QSignalSpy jumps(pane.get(), &ChatPaneModel::jumpRequested);
  // Received are the odd ones; the fifth newest of them is m11, row 9.
  EXPECT_EQ(pane->firstUnreadId(), idOf(11));
  ASSERT_TRUE(pane->messages().rows()[9].divider);
  clock_.advance(0);
  EXPECT_EQ(conversation->unread, 0);
  ASSERT_EQ(jumps.size(), 1);
  EXPECT_EQ(jumps[0][0].toInt(), 9);
  EXPECT_TRUE(jumps[0][1].toBool()) << "revealed, not centred";
  receive(peer_, 30, "later");
  EXPECT_TRUE(pane->messages().rows()[10].divider) << "the divider stays above the same message";
  EXPECT_FALSE(open(peer_, "B1")->firstUnreadId()) << "no divider in a notice thread";
}

TEST_F(ChatPane, ABurnTimeShowsInTheSubtitleAndTheHintButNotInANoticeThread) {
  state().setBurnTtl(*chat(), 30);
  EXPECT_EQ(open(peer_)->subtitle(), "阅后即焚（30 秒）");
  EXPECT_EQ(open(peer_)->composer().hint(), "阅后即焚（30 秒）");
  EXPECT_EQ(open(peer_, "B1")->subtitle(), "");
  state().setBurnTtl(*chat(), 0);
  EXPECT_EQ(open(peer_)->subtitle(), "");
}

TEST_F(ChatPane, OpenedBurnMessagesKeepTheScreenProtectedWhileShown) {
  QTemporaryDir dir;
  const PreferenceFolder folder(dir.path());
  SecureScreen screen(folder, channels_);
  screen_ = &screen;
  const auto receiveBurning = [&](int n) {
    models::Message::Fields fields = incoming(n).fields();
    fields.burnTtl = 10;
    await(state().receiveMessage(account_, peer_, models::Message(fields), false));
  };
  const auto messageOf = [&](int n) {
    for (const models::Message& message : chat()->messages()) {
      if (message.id() == idOf(n)) return message;
    }
    return models::Message();
  };
  receiveBurning(1);
  receiveBurning(2);
  auto pane = open(peer_);
  EXPECT_EQ(screen.protectCount(), 0) << "not opened yet";

  await(state().openBurn(account_, peer_, messageOf(1)));
  EXPECT_EQ(screen.protectCount(), 1);
  clock_.advance(5'000);
  await(state().openBurn(account_, peer_, messageOf(2)));
  EXPECT_EQ(screen.protectCount(), 1) << "one request for the whole thread";
  clock_.advance(5'000);
  ASSERT_TRUE(until([&] { return messageOf(1).burned().has_value(); }));
  EXPECT_EQ(screen.protectCount(), 1) << "the second still counts down";
  clock_.advance(5'000);
  ASSERT_TRUE(until([&] { return messageOf(2).burned().has_value(); }));
  EXPECT_EQ(screen.protectCount(), 0) << "given back once both burned";

  receiveBurning(3);
  await(state().openBurn(account_, peer_, messageOf(3)));
  EXPECT_EQ(screen.protectCount(), 1);
  pane.reset();
  EXPECT_EQ(screen.protectCount(), 0) << "closing the pane gives it back";
  screen_ = nullptr;
}

TEST_F(ChatPane, ABurnMessageOnADesktopThatCannotKeepItOutOfCapturesSaysSo) {
  QTemporaryDir dir;
  const PreferenceFolder folder(dir.path());
  velaro::testing::RecordingChannels refusing;
  refusing.answer = [](const velaro::testing::ChannelCall& call) -> QVariant {
    if (call.channel == kSecureChannelName) {
      throw HostPlatformError(QStringLiteral("screen-capture protection is not available on this desktop"));
    }
    return {};
  };
  SecureScreen screen(folder, refusing);
  screen_ = &screen;
  models::Message::Fields fields = incoming(1).fields();
  fields.burnTtl = 10;
  await(state().receiveMessage(account_, peer_, models::Message(fields), false));
  auto pane = open(peer_);
  const QString notice = QStringLiteral("这台电脑的桌面不能防止截屏，截屏和录屏不受限制");
  EXPECT_FALSE(pane->banners().contains(notice)) << "nothing on screen to protect yet";

  QSignalSpy changes(pane.get(), &ChatPaneModel::changed);
  await(state().openBurn(account_, peer_, chat()->messages().last()));
  ASSERT_EQ(refusing.calls.size(), 1u) << "the protection was asked for";
  EXPECT_TRUE(pane->banners().contains(notice));
  EXPECT_GT(changes.count(), 0);

  clock_.advance(10'000);
  ASSERT_TRUE(until([&] { return chat()->messages().last().burned().has_value(); }));
  EXPECT_FALSE(pane->banners().contains(notice)) << "gone with the burned message";
  pane.reset();
  screen_ = nullptr;
}

}  // namespace
}  // namespace velaro::app::testing

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>

#include "chat_fixture.h"
#include "state/conversations/message_lookup.h"
#include "network/transport_errors.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

// A friend whose keys have arrived, so texts really go to the relay, which
// the fake transport plays: the friend gets one copy per envelope id. The
// clock stands still in these tests, so that nothing of a killed state runs.
class UnsentTest : public ChatTest {
 protected:
  UnsentTest() {
    peer_->peerFkPub = QByteArray(32, 'k');
    peer_->myFk = FkKeys{.pub = QByteArray(32, 'p')};
    // No keybook request goes along with the texts.
    peer_->keybookRequestedAt = clock_.nowSeconds();
    peer_->markChanged();
    // The active identity, whose kept texts go again at each start.
    state().setMaster(identity_);
    await(state().flush());
  }

  // The envelope ids posted to the friend's inbox so far, in order.
  QList<QString> posted() const {
    QList<QString> ids;
    for (const auto& request : http_.requests) {
      if (!request->request.path.endsWith(QStringLiteral("/S-peer/inbox")) || !request->request.body) continue;
      const nlohmann::json envelope = nlohmann::json::parse(request->request.body->toStdString());
      ids.append(QString::fromStdString(envelope.at("id").get<std::string>()));
    }
    return ids;
  }

  // The next requests answered at once with the status.
  void relayAnswers(int status, QByteArray body = "{}") {
    http_.scripted.assign(4, HttpAnswer{.status = status, .body = body});
  }

  // The text's send started and left running; it returns once it posted.
  Pending<> startSending(const QString& text) {
    Pending<> sending = Pending<>::of(state().sendText(account_, peer_, text));
    EXPECT_TRUE(until([&] { return !posted().isEmpty(); }));
    return sending;
  }

  void pickUpAccount() {
    identity_ = state().masters().first();
    account_ = identity_->subs.first();
    peer_ = account_->friends.first();
  }

  // Killed and started again, with the relay answering the start's posts.
  void crashAndStart() {
    files_.heal();
    relayAnswers(200);
    crash();
    pickUpAccount();
    EXPECT_TRUE(until([&] { return state().unsentTexts(*account_).isEmpty(); }));
    settle();
  }

  qsizetype copiesOf(const QString& id) {
    return std::ranges::count_if(chat()->messages(), [&](const models::Message& message) { return message.id() == id; });
  }
};

// Killed at each step of a send: after the next start the text has gone
// under one envelope id (the relay keeps one copy of it) and is in the
// sender's chat once, and nothing is left kept.
TEST_F(UnsentTest, AKillAtAnyStepOfASendLosesNothingAndDoublesNothing) {
  const struct {
    const char* step;
    bool answered;    // the relay took the first post
    int failedWrite;  // 2: the log line; 3: the kept entry's removal (1 is the entry itself)
  } cases[] = {
      {"before the answer", false, 0},
      {"after the answer, before the local copy is saved", true, 2},
      {"after the local copy, before the kept entry goes", true, 3},
  };
  for (const auto& [step, answered, failedWrite] : cases) {
    SCOPED_TRACE(step);
    http_.requests.clear();
    http_.scripted.clear();
    if (answered) relayAnswers(200);
    files_.failWrite(failedWrite);
    const Pending<> sending = startSending(step);
    if (answered) {
      ASSERT_TRUE(until([&] { return sending.isDone(); }));
    }
    ASSERT_EQ(posted().size(), 1);
    const QString id = posted().first();
    EXPECT_EQ(copiesOf(id), answered ? 1 : 0);

    crashAndStart();
    EXPECT_EQ(posted(), (QList<QString>{id, id}));
    EXPECT_EQ(copiesOf(id), 1);
    EXPECT_TRUE(state().unsentTexts(*account_).isEmpty());
    http_.scripted.clear();
    reload();
    EXPECT_EQ(copiesOf(id), 1);
    EXPECT_TRUE(state().unsentTexts(*account_).isEmpty());
  }
}

TEST_F(UnsentTest, ARefusedTextLeavesNothingAndGivesItsErrorBack) {
  relayAnswers(400, R"({"error":"bad_request"})");
  await(state().sendText(account_, peer_, "refused"));
  EXPECT_TRUE(state().lastError());
  EXPECT_TRUE(chat()->messages().isEmpty());
  EXPECT_TRUE(state().unsentTexts(*account_).isEmpty());
  EXPECT_EQ(sound_.sentTones, 0);

  crashAndStart();
  EXPECT_EQ(posted().size(), 1);
  EXPECT_TRUE(chat()->messages().isEmpty());
}

// The relay out of reach: the text is shown, silently, and waits; the next
// start posts it under the same id, and it stays one message.
TEST_F(UnsentTest, ATextTheRelayDidNotAnswerWaitsAndGoesAtTheNextStart) {
  const Pending<> sending = startSending("while the relay is down");
  http_.last().answer.fail(std::make_exception_ptr(SocketException(QStringLiteral("Connection refused"))));
  ASSERT_TRUE(until([&] { return sending.isDone(); }));
  EXPECT_EQ(state().lastError(), std::nullopt);
  EXPECT_EQ(sound_.sentTones, 0);
  ASSERT_EQ(chat()->messages().size(), 1);
  const QString id = chat()->messages()[0].id();
  EXPECT_EQ(state().unsentTexts(*account_).size(), 1);

  relayAnswers(200);
  restart();
  pickUpAccount();
  ASSERT_TRUE(until([&] { return state().unsentTexts(*account_).isEmpty(); }));
  EXPECT_EQ(posted(), (QList<QString>{id, id}));
  EXPECT_EQ(copiesOf(id), 1);
  EXPECT_EQ(storedMessages().size(), 1);
}

// Refused after a restart: the copy stays with the refusal kept beside it,
// the next passes leave it alone, and a retry sends it.
TEST_F(UnsentTest, ATextRefusedAfterARestartWaitsForARetry) {
  startSending("refused later");
  const QString id = posted().first();
  http_.scripted.clear();
  relayAnswers(400, R"({"error":"bad_request"})");
  crash();
  pickUpAccount();
  ASSERT_TRUE(until([&] {
    const QList<UnsentText> kept = state().unsentTexts(*account_);
    return !kept.isEmpty() && !kept[0].refusal.isEmpty();
  }));
  settle();
  ASSERT_EQ(state().unsentTexts(*account_).size(), 1);
  EXPECT_FALSE(state().unsentTexts(*account_)[0].refusal.isEmpty());
  EXPECT_EQ(copiesOf(id), 1);

  await(state().resendUnsent());
  EXPECT_EQ(posted().size(), 2);
  reload();
  ASSERT_EQ(state().unsentTexts(*account_).size(), 1);
  EXPECT_FALSE(state().unsentTexts(*account_)[0].refusal.isEmpty());

  relayAnswers(200);
  await(state().retryUnsent(account_, id));
  EXPECT_EQ(posted(), (QList<QString>{id, id, id}));
  EXPECT_TRUE(state().unsentTexts(*account_).isEmpty());
  EXPECT_EQ(copiesOf(id), 1);
}

// A broadcast killed during its post: after the next start its record shows
// the friend as failed, and the retry goes under the same id and leaves one
// copy, also when the copy had been logged before the kill.
TEST_F(UnsentTest, ABroadcastKilledMidSendShowsFailedAndItsRetryDoublesNothing) {
  for (const bool logged : {false, true}) {
    SCOPED_TRACE(logged ? "the copy logged" : "no copy yet");
    http_.requests.clear();
    http_.scripted.clear();
    const models::Broadcast broadcast = state().newBroadcast({peer_});
    const Pending<> sending = Pending<>::of(state().sendBroadcast(account_, broadcast, {.text = "to all"}));
    ASSERT_TRUE(until([&] { return !posted().isEmpty(); }));
    const QString id = posted().first();

    crash();
    pickUpAccount();
    if (logged) {
      const models::Message copy(models::Message::Fields{
          .id = id, .out = true, .at = models::timeFromMilliseconds(clock_.nowMs()), .text = "to all",
          .notice = broadcast.id});
      chat()->messages().append(copy);
      await(state().persist(account_, chat(), copy));
    }
    const models::MultiSend job = account_->multiSends.front();
    ASSERT_EQ(job.broadcast, broadcast.id);
    EXPECT_EQ(job.targets.value(0).status, models::MultiSendStatus::failed);
    EXPECT_EQ(job.targets.value(0).msg, id);
    relayAnswers(200);
    await(state().retryMultiSend(account_, job.id));
    EXPECT_EQ(posted(), (QList<QString>{id, id}));
    EXPECT_EQ(account_->multiSends.front().targets[0].status, models::MultiSendStatus::sent);
    EXPECT_EQ(copiesOf(id), 1);
    reload();
    EXPECT_EQ(copiesOf(id), 1);
  }
}

// The other non-media sends, each killed at a step of its send: after the
// next start it has gone again under its own id (the relay and the friend
// keep one copy) and what it does shows once, also after a further restart.
TEST_F(UnsentTest, ACommandOrPinTextKilledMidSendGoesAgainAndAppliesOnce) {
  struct Command {
    const char* kind;
    std::function<QCoro::Task<void>(const models::Message& target, int round)> give;
    std::function<bool(const QString& target, const QString& id)> applied;
  };
  const auto target = [&](const QString& id) { return findMessage(*chat(), id); };
  const Command commands[] = {
      {"nudge", [&](const models::Message&, int) { return state().nudgeFriend(account_, peer_); },
       [&](const QString&, const QString& id) { return copiesOf("nudge-" + id) == 1; }},
      {"edit",
       [&](const models::Message& message, int round) {
         return state().editMessage(account_, peer_, message, QStringLiteral("edited %1").arg(round));
       },
       [&](const QString& id, const QString&) { return target(id)->text().startsWith("edited"); }},
      {"pin", [&](const models::Message& message, int) { return state().pinMessage(account_, peer_, message, true); },
       [&](const QString& id, const QString&) { return chat()->isPinned(id); }},
      {"reaction",
       [&](const models::Message& message, int) {
         return state().reactToMessage(account_, peer_, message, QStringLiteral("OK"), true);
       },
       [&](const QString& id, const QString&) { return chat()->reactionsOf(id).size() == 1; }},
      {"recall", [&](const models::Message& message, int) { return state().recallMessage(account_, peer_, message); },
       [&](const QString& id, const QString&) { return target(id)->recalled(); }},
      {"PIN text",
       [&](const models::Message&, int) {
         return state().sendPinText(account_, peer_, "sealed", 0, "hint", "1234", QString());
       },
       [&](const QString&, const QString& id) { return copiesOf(id) == 1 && target(id)->sealed(); }},
  };
  enum class Step { unanswered, answeredOnAFullDisk, noAnswer };
  const std::pair<Step, const char*> steps[] = {{Step::unanswered, "killed before the answer"},
                                                {Step::answeredOnAFullDisk, "answered, nothing saved after"},
                                                {Step::noAnswer, "no answer, applied and kept"}};
  int round = 0;
  for (const auto& [step, stepName] : steps) {
    for (const Command& command : commands) {
      SCOPED_TRACE(std::string(command.kind) + ", " + stepName);
      ++round;
      http_.scripted.clear();
      const models::Message message = addLoggedMessage(account_, chat(), {.out = true, .text = "target"});
      await(state().flush());
      http_.requests.clear();
      const Pending<> giving = Pending<>::of(command.give(message, round));
      ASSERT_TRUE(until([&] { return !posted().isEmpty(); }));
      const QString id = posted().first();
      if (step == Step::answeredOnAFullDisk) {
        files_.fill();
        http_.answerNext(200);
        ASSERT_TRUE(until([&] { return giving.isDone(); }));
      } else if (step == Step::noAnswer) {
        http_.last().answer.fail(std::make_exception_ptr(SocketException(QStringLiteral("Connection refused"))));
        ASSERT_TRUE(until([&] { return giving.isDone(); }));
        EXPECT_TRUE(command.applied(message.id(), id));
        EXPECT_EQ(state().unsentTexts(*account_).size(), 1);
      }

      crashAndStart();
      EXPECT_EQ(posted(), (QList<QString>{id, id}));
      EXPECT_TRUE(command.applied(message.id(), id));
      EXPECT_TRUE(state().unsentTexts(*account_).isEmpty());
      http_.scripted.clear();
      reload();
      EXPECT_TRUE(command.applied(message.id(), id));
      EXPECT_EQ(posted().size(), 2);
    }
  }
}

// A command the relay refuses applies nothing and keeps nothing: at once with
// the refusal as the error, after a restart with a notice of what never went.
TEST_F(UnsentTest, ARefusedCommandAppliesNothingAndSaysSo) {
  const models::Message message = addLoggedMessage(account_, chat(), {.out = true, .text = "target"});
  await(state().flush());
  relayAnswers(400, R"({"error":"bad_request"})");
  await(state().pinMessage(account_, peer_, message, true));
  EXPECT_TRUE(state().lastError());
  EXPECT_FALSE(chat()->isPinned(message.id()));
  EXPECT_TRUE(state().unsentTexts(*account_).isEmpty());

  http_.scripted.clear();
  const Pending<> recalling = Pending<>::of(state().recallMessage(account_, peer_, message));
  ASSERT_TRUE(until([&] { return posted().size() == 2; }));
  relayAnswers(400, R"({"error":"bad_request"})");
  crash();
  pickUpAccount();
  ASSERT_TRUE(until([&] { return state().unsentTexts(*account_).isEmpty(); }));
  ASSERT_TRUE(state().lastError());
  EXPECT_TRUE(state().lastError()->startsWith("撤回没有发出：")) << state().lastError()->toStdString();
  EXPECT_FALSE(findMessage(*chat(), message.id())->recalled());
}

// A broadcast's copy whose log line failed is kept aside until the log holds
// it: killed before the log's repair, the next start shows it once, without
// posting it again.
TEST_F(UnsentTest, ABroadcastCopyWhoseLogLineFailedOutlivesAKill) {
  chat();
  await(state().flush());
  const models::Broadcast broadcast = state().newBroadcast({peer_});
  const Pending<> sending = Pending<>::of(state().sendBroadcast(account_, broadcast, {.text = "to all"}));
  ASSERT_TRUE(until([&] { return !posted().isEmpty(); }));
  const QString id = posted().first();
  files_.failWrite(1);
  http_.answerNext(200);
  ASSERT_TRUE(until([&] { return sending.isDone(); }));
  ASSERT_EQ(copiesOf(id), 1);

  crash();
  pickUpAccount();
  ASSERT_TRUE(until([&] { return state().unsentTexts(*account_).isEmpty(); }));
  EXPECT_EQ(copiesOf(id), 1);
  EXPECT_EQ(posted(), (QList<QString>{id}));
  reload();
  EXPECT_EQ(copiesOf(id), 1);
}

// The sent tone may wait on the sound server; the copy is on disk before it starts.
TEST_F(UnsentTest, TheLocalCopyIsWrittenBeforeTheSentTone) {
  relayAnswers(200);
  const int before = files_.writes();
  int writtenAtTone = -1;
  sound_.onSent = [&] { writtenAtTone = files_.writes() - before; };
  await(state().sendText(account_, peer_, "toned"));
  // The kept entry, then the log line.
  EXPECT_EQ(writtenAtTone, 2);
  EXPECT_EQ(sound_.sentTones, 1);
}

}  // namespace
}  // namespace velaro::app::testing

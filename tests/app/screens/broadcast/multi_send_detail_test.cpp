// The delivery details of one multi-send record: the status of each
// recipient, retrying the failed ones and deleting the record.
#include <gtest/gtest.h>

#include "broadcast_builders.h"
#include "l10n/localisation.h"
#include "screens/broadcast/multi_send_lines.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using models::MultiSendStatus;
using Tone = RecipientStatus::Tone;

TEST(MultiSendLines, EachRecipientStateHasItsTextColourAndGlyph) {
  struct Case {
    const char* name;
    models::MultiSendTarget target;
    RecipientStatus shown;
  };
  // A recall outranks the sent status. A failure shows its stored reason if it has one and a
  // general text otherwise, with the same tone and glyph.
  const Case cases[] = {
      {"sent", {.sid = "S", .status = MultiSendStatus::sent}, {"已发送", Tone::primary, "✓"}},
      {"sent and recalled", {.sid = "S", .status = MultiSendStatus::sent, .recalled = true}, {"已撤回", Tone::outline, "↶"}},
      {"pending", {.sid = "S", .status = MultiSendStatus::pending}, {"等待发送", Tone::outline, "◷"}},
      {"failed with a reason", {.sid = "S", .status = MultiSendStatus::failed, .error = "对方已不是好友"},
       {"对方已不是好友", Tone::error, "✕"}},
      {"failed without one", {.sid = "S", .status = MultiSendStatus::failed}, {"未发送", Tone::error, "✕"}},
  };
  for (const Case& test : cases) EXPECT_EQ(recipientStatus(test.target), test.shown) << test.name;
}

TEST(MultiSendLines, TheProgressNamesFailuresOnlyWhenThereAreSome) {
  models::MultiSend job;
  job.targets = {{.sid = "A", .status = MultiSendStatus::sent}, {.sid = "B", .status = MultiSendStatus::pending}};
  // B is pending and belongs to neither count, so 2 recipients show 1 sent and no failure. Once B
  // fails, the failure part is added.
  EXPECT_EQ(multiSendProgress(job), "共 2 人 · 已发送 1");
  job.targets[1].status = MultiSendStatus::failed;
  EXPECT_EQ(multiSendProgress(job), "共 2 人 · 已发送 1 · 失败 1");
}

// Adds the details of one record to the broadcast fixture, without the pane around them. The close
// callback shares the fixture's closed_ counter.
class MultiSendDetail : public BroadcastPaneTest {
 protected:
  std::unique_ptr<MultiSendDetailListModel> openDetail(const QString& id) {
    // The lookup result is dereferenced at once, so the id must belong to a record that the
    // account already holds.
    return std::make_unique<MultiSendDetailListModel>(MultiSendDetailListModel::Services{.state = state(), .ui = ui_, .clock = clock_},
                                                  account_, *findMultiSend(*account_, id), [this] { ++closed_; });
  }
  QStringList rowLines(const MultiSendDetailListModel& detail) {
    QStringList lines;
    for (const DeliveryRow& row : detail.rows()) {
      // An absent retry leaves an empty last part and thus a trailing space, which trimming
      // removes. A sent row becomes "Amy 已发送 primary".
      lines << QStringList{row.recipient.name, row.status.text, toneName(row.status.tone), row.canRetry ? "retry" : ""}
                   .join(" ")
                   .trimmed();
    }
    return lines;
  }
};

TEST_F(MultiSendDetail, RowsFollowTheRecordAndRetryIsOfferedOnlyWhileItCanRun) {
  hold();
  models::MultiSend& job = addRecord("R1", "大家好", {{peer_->sid, MultiSendStatus::failed},
                                                     {amy_->sid, MultiSendStatus::sent},
                                                     {"S-gone", MultiSendStatus::failed}});
  job.targets[0].error = "网络不可用";
  state().notifyListeners();
  const auto detail = openDetail("R1");
  EXPECT_EQ(detail->summary(), "大家好");
  // Just the end is compared, since other text stands before the counts.
  EXPECT_TRUE(detail->progressLine().endsWith(" · 共 3 人 · 已发送 1 · 失败 2"));
  EXPECT_EQ(detail->retryAllText(), "重试全部失败的（2）");
  EXPECT_TRUE(detail->canDelete());
  // Two failures make two retry buttons and the 2 in the text for retrying all. The stranger has
  // no stored reason and shows the general text.
  EXPECT_EQ(rowLines(*detail), (QStringList{"Bob 网络不可用 error retry", "Amy 已发送 primary", "未知用户 未发送 error retry"}));

  struct Case {
    const char* name;
    bool running;
    bool recalled;
  };
  for (const Case& test : {Case{"while sending", true, false}, Case{"once recalled", false, true}}) {
    // The record is looked up afresh and both flags are set in each round, so the second case also
    // clears the running flag of the first.
    findMultiSend(*account_, "R1")->running = test.running;
    findMultiSend(*account_, "R1")->recalled = test.recalled;
    state().notifyListeners();
    EXPECT_EQ(detail->retryAllText(), "") << test.name;
    EXPECT_EQ(rowLines(*detail), (QStringList{"Bob 网络不可用 error", "Amy 已发送 primary", "未知用户 未发送 error"}))
        << test.name;
    // Both states rule out a retry, but deleting is barred only while the send runs. A recalled
    // record can still be removed.
    EXPECT_EQ(detail->canDelete(), !test.running) << test.name;
  }
}

TEST_F(MultiSendDetail, RetryingPutsTheFailedRecipientsBackToWaiting) {
  hold();
  addRecord("R1", "大家好", {{peer_->sid, MultiSendStatus::failed},
                             {amy_->sid, MultiSendStatus::sent},
                             {"S-gone", MultiSendStatus::failed}});
  const auto detail = openDetail("R1");
  // Checked before any virtual time passes, so the stranger is seen waiting while Bob keeps his
  // failure.
  detail->retry("S-gone");
  EXPECT_EQ(rowLines(*detail), (QStringList{"Bob 未发送 error", "Amy 已发送 primary", "未知用户 等待发送 outline"}))
      << "one row's button retries that recipient alone";
  // The run has to end before the next retry, since none is offered while a record is sending.
  ASSERT_TRUE(finishSends());
  // The retry replaced the empty reason with a real one: the SID is not among the friends.
  EXPECT_EQ(rowLines(*detail).last(), "未知用户 对方已不是好友 error retry");
  detail->retryAll();
  // Amy was sent to already and stays as she is, so retrying does not deliver to her twice.
  EXPECT_EQ(rowLines(*detail), (QStringList{"Bob 等待发送 outline", "Amy 已发送 primary", "未知用户 等待发送 outline"}));
  ASSERT_TRUE(finishSends());
  EXPECT_EQ(detail->retryAllText(), "重试全部失败的（2）") << "both failed again: the fixture has no relay";
}

// The language in force until the test ends.
class LanguageForTheTest {
 public:
  explicit LanguageForTheTest(Lang lang) { setCurrentLang(lang); }
  // Goes back to the fixed language hans, not to the one before, because the other tests compare
  // Chinese texts. It also runs when an assertion leaves the test early.
  ~LanguageForTheTest() { setCurrentLang(Lang::hans); }
};

TEST_F(MultiSendDetail, AFailureShowsInTheLanguageInForceWhileAnOldRecordShowsAsStored) {
  hold();
  addRecord("R0", "更早", {{"S-gone", MultiSendStatus::failed}});
  // Stands for a reason kept as finished text, which can no longer be translated. R0 is not
  // retried below, so this text stays in place.
  findMultiSend(*account_, "R0")->targets[0].error = "They are no longer your friend";  // stored translated
  addRecord("R1", "大家好", {{peer_->sid, MultiSendStatus::failed}, {"S-gone", MultiSendStatus::failed}});
  LanguageForTheTest english(Lang::en);
  const auto detail = openDetail("R1");
  const auto old = openDetail("R0");
  // The retry makes fresh failures for both recipients of R1. Bob is a friend without a key and
  // the stranger is no friend, so the reasons differ.
  detail->retryAll();
  ASSERT_TRUE(finishSends());
  EXPECT_EQ(rowLines(*detail), (QStringList{"Bob Their key hasn’t arrived yet error retry",
                                            "Unknown user They are no longer your friend error retry"}));
  // The rows are read again with no new send in between, so the reasons must be turned into words
  // on reading. The guard above still restores the language at the end.
  setCurrentLang(Lang::de);
  EXPECT_EQ(rowLines(*detail), (QStringList{"Bob Der Schlüssel der Person ist noch nicht da error retry",
                                            "Unbekannter Nutzer Die Person ist nicht mehr dein Freund error retry"}));
  // The name follows the new language while the reason stays in English, so the two parts of one
  // row are translated independently.
  EXPECT_EQ(rowLines(*old), QStringList{"Unbekannter Nutzer They are no longer your friend error retry"});
}

TEST_F(MultiSendDetail, DeletingAsksAndThenClosesTheDetails) {
  hold();
  addRecord("R1", "大家好", {{peer_->sid, MultiSendStatus::sent}});
  const auto detail = openDetail("R1");
  // The first question is dismissed without an answer, which must count as a refusal. The second
  // is accepted.
  ui_.confirmAnswers = {std::nullopt, true};
  await(detail->confirmDelete());
  EXPECT_NE(findMultiSend(*account_, "R1"), nullptr);
  EXPECT_EQ(closed_, 0);
  await(detail->confirmDelete());
  ASSERT_EQ(ui_.confirms.size(), 2);
  EXPECT_EQ(ui_.confirms[1].title, "删除这条多发记录？");
  EXPECT_EQ(ui_.confirms[1].content, "只删除本机的记录，已经发出的消息不受影响");
  // The record is gone from the account before the details object is, so the object has to cope
  // with a record it can no longer find.
  EXPECT_EQ(findMultiSend(*account_, "R1"), nullptr);
  EXPECT_EQ(closed_, 1);
  EXPECT_FALSE(detail->canDelete()) << "a record gone stays shown with nothing left to do";
}

}  // namespace
}  // namespace velaro::app::testing

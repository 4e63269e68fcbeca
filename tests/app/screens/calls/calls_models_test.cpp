#include <gtest/gtest.h>

#include "app/support/scripted_call_service.h"
#include "call_screens/new_call.h"
#include "chat_fixture.h"
#include "mobile/calls/new_call_page_model.h"
#include "runtime/pending.h"
#include "screens/calls/call_member_picker_model.h"
#include "screens/calls/calls_pane_list_model.h"
#include "screens/calls/group_call_notices.h"
#include "screens/calls/group_call_pickers.h"
#include "screens/kit/confirm_dialog_model.h"
#include "screens/kit/window_ui_host.h"
#include "screens/pickers/picker_model.h"
#include "scripted_ui_host.h"

// The calls column, new calls and the group call pickers over a real
// application state with scripted call services.
namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

class RecordingCallPages final : public CallLauncher, public GroupCallLauncher {
 public:
  void open(calls::CallService&, AccountPtr, FriendPtr contact, bool video) override {
    opened.append(contact->sid + (video ? " video" : " voice"));
  }
  void openGroup(calls::GroupCallService&, AccountPtr, GroupPtr group, QStringList ring, bool video) override {
    opened.append(group->gid + ": " + ring.join(u',') + (video ? " video" : " voice"));
  }
  void joinGroup(calls::GroupCallService&, AccountPtr, GroupPtr group) override {
    opened.append("join " + group->gid);
  }
  void openRoom(calls::GroupCallService&, AccountPtr, QList<FriendPtr> friends, bool video) override {
    QStringList sids;
    for (const FriendPtr& contact : friends) sids.append(contact->sid);
    opened.append("room " + sids.join(u',') + (video ? " video" : " voice"));
  }
  QStringList opened;
};

class CallScreens : public ChatTest {
 protected:
  CallScreens() {
    oneToOne_ = &oneToOne;
    groupCall_ = &groupCall;
    reload();
    peer_->username = QStringLiteral("peter");
    peer_->markChanged();
  }

  FriendPtr friendNamed(const QString& sid, const QString& name) {
    const FriendPtr contact = addFriend(*account_, sid);
    contact->username = name;
    contact->markChanged();
    return contact;
  }
  models::CallLog record(const QString& id, const QString& peer, models::CallResult result, bool out = true,
                         bool video = false) const {
    return {.id = id, .peer = peer, .out = out, .video = video,
            .at = models::timeFromMilliseconds(clock_.nowMs()), .result = result, .ms = 0};
  }
  QString snack() { return ui.snackController()->property("text").toString(); }
  template <class Dialog>
  Dialog* top() {
    const int rows = ui.dialogList()->rowCount();
    return rows == 0 ? nullptr : qobject_cast<Dialog*>(ui.dialogList()->at(rows - 1));
  }
  bool started(QList<FriendPtr> friends, bool video, int* beforeOpen = nullptr) {
    const std::function<void()> before = [beforeOpen] {
      if (beforeOpen) ++*beforeOpen;
    };
    return await(startNewCall(state(), scripted, {.direct = pages, .group = pages}, account_, std::move(friends),
                              video, before));
  }

  ScriptedCalls oneToOne;
  ScriptedGroupCalls groupCall;
  WindowUiHost ui{clock_};
  ScriptedUiHost scripted;  // where the steps without a dialog show their snacks
  RecordingCallPages pages;
  HomeModel home{state()};
};

QStringList column(const CallsPaneListModel& pane, QString CallsPaneRow::*field) {
  QStringList values;
  for (const CallsPaneRow& row : pane.rows()) values.append(row.*field);
  return values;
}

TEST_F(CallScreens, TheCallsColumnWordsEachVisibleRecordAndKnowsWhoCanBeCalledBack) {
  const FriendPtr away = friendNamed("S-away", "Ann");
  away->connected = false;
  friendNamed("S-demo", "Demo")->demo = true;
  friendNamed("S-blocked", "Bea");
  account_->blocked.insertOrAssign(QStringLiteral("S-blocked"), QStringLiteral("blocked"));
  using models::CallResult;
  account_->callLogs = {
      record("1", "S-peer", CallResult::missed, false),   record("2", "S-peer", CallResult::declined, true, true),
      record("3", "S-blocked", CallResult::talked),       record("4", "S-away", CallResult::declined, false),
      record("5", "S-demo", CallResult::busy),            record("6", "S-gone", CallResult::noAnswer),
  };
  account_->callLogs[1].ms = 0;
  CallsPaneListModel pane(state(), ui, clock_, home, pages, account_);

  EXPECT_EQ(column(pane, &CallsPaneRow::key), (QStringList{"1", "2", "4", "5", "6"})) << "the blocked peer is left out";
  EXPECT_EQ(column(pane, &CallsPaneRow::title), (QStringList{"peter", "peter", "Ann", "未知用户", "未知用户"}));
  EXPECT_EQ(column(pane, &CallsPaneRow::subtitle),
            (QStringList{"语音通话 · 未接来电", "视频通话 · 对方未接通", "语音通话 · 已拒绝", "语音通话 · 对方忙",
                         "语音通话 · 对方未接通"}));
  QList<bool> missed, callable, known;
  for (const CallsPaneRow& row : pane.rows()) {
    missed.append(row.missed);
    callable.append(row.callable);
    known.append(row.known);
  }
  EXPECT_EQ(missed, (QList<bool>{true, false, false, false, false}));
  EXPECT_EQ(callable, (QList<bool>{true, true, false, false, false})) << "not connected, demo and removed peers";
  EXPECT_EQ(known, (QList<bool>{true, true, true, false, false}));
}

TEST_F(CallScreens, ARecordOpensItsFriendsConversationWhichHighlightsAllItsRecords) {
  friendNamed("S-away", "Ann")->connected = false;
  using models::CallResult;
  account_->callLogs = {record("1", "S-peer", CallResult::missed, false), record("2", "S-away", CallResult::busy),
                        record("3", "S-peer", CallResult::canceled), record("4", "S-gone", CallResult::failed)};
  CallsPaneListModel pane(state(), ui, clock_, home, pages, account_);

  pane.open(3);  // an unknown peer opens nothing
  EXPECT_TRUE(home.paneKey().parts.isEmpty());
  pane.open(1);  // a friend who is not connected still opens
  EXPECT_EQ(home.paneKey().parts, (QStringList{"chat", "S-away", ""}));
  pane.open(0);
  EXPECT_EQ(home.paneKey().parts, (QStringList{"chat", "S-peer", ""}));
  QList<bool> selected;
  for (const CallsPaneRow& row : pane.rows()) selected.append(row.selected);
  EXPECT_EQ(selected, (QList<bool>{true, false, true, false}));
  home.close();
  EXPECT_FALSE(pane.rows()[0].selected);
}

TEST_F(CallScreens, CallingBackOpensTheCallUnlessOneRunsAndDeletingEmptiesTheColumn) {
  using models::CallResult;
  account_->callLogs = {record("1", "S-peer", CallResult::talked, true, true), record("2", "S-gone", CallResult::busy)};
  CallsPaneListModel pane(state(), ui, clock_, home, pages, account_);

  pane.callBack(1);  // no friend: nothing
  pane.callBack(0);
  EXPECT_EQ(pages.opened, QStringList{"S-peer video"}) << "with the record's video flag";
  oneToOne.status = calls::CallInfo{.callId = "c1"};
  pane.callBack(0);
  EXPECT_EQ(pages.opened.size(), 1);
  EXPECT_EQ(snack(), "已有通话在进行");

  pane.remove(0);
  EXPECT_FALSE(pane.empty());
  pane.remove(0);
  EXPECT_TRUE(pane.empty());
  EXPECT_TRUE(account_->callLogs.isEmpty());
}

TEST_F(CallScreens, ANewCallIsOneToOneForOneFriendAndARoomWithinItsSizeForSeveral) {
  QList<FriendPtr> friends;
  for (int i = 0; i < 12; ++i) friends.append(friendNamed(QStringLiteral("S-%1").arg(i, 2, 10, QLatin1Char('0')), "f"));
  const struct {
    const char* what;
    int friends;
    bool video;
    bool opens;
    const char* snack;
  } cases[] = {
      {"one friend, video", 1, true, true, ""},
      {"eight friends, video", 8, true, true, ""},
      {"nine friends, video", 9, true, false, "多人通话最多 9 人"},
      {"eleven friends, voice", 11, false, true, ""},
      {"twelve friends, voice", 12, false, false, "多人通话最多 12 人"},
  };
  for (const auto& c : cases) {
    pages.opened.clear();
    scripted.snacks.clear();
    int beforeOpen = 0;
    EXPECT_EQ(started(friends.mid(0, c.friends), c.video, &beforeOpen), c.opens) << c.what;
    EXPECT_EQ(beforeOpen, c.opens ? 1 : 0) << c.what;
    EXPECT_EQ(pages.opened.size(), c.opens ? 1 : 0) << c.what;
    EXPECT_EQ(scripted.snackTexts().join(u'|'), c.snack) << c.what;
  }
  pages.opened.clear();
  started(friends.mid(0, 1), false);
  started({friends[2], friends[0]}, true);
  EXPECT_EQ(pages.opened, (QStringList{"S-00 voice", "room S-02,S-00 video"})) << "the friends in the order given";
}

TEST_F(CallScreens, ANewCallNeedsNoOtherCallAndANetwork) {
  const FriendPtr bob = friendNamed("S-bob", "bob");
  groupCall.status = calls::GroupCallInfo{};
  EXPECT_FALSE(started({bob}, false));
  groupCall.status.reset();
  online_ = false;
  EXPECT_FALSE(started({bob, peer_}, false));
  EXPECT_EQ(scripted.snackTexts(), (QList<QString>{"已有通话在进行", "当前无网络"}));
  EXPECT_TRUE(pages.opened.isEmpty());
}

TEST_F(CallScreens, NewCallContactsAreConnectedRealFriendsOfOtherDevicesByName) {
  friendNamed("S-zed", "zed");
  friendNamed("S-amy", "Amy");
  friendNamed("S-demo", "demo")->demo = true;
  friendNamed("S-off", "off")->connected = false;
  friendNamed("S-mine", "mine");
  addAccount(*identity_, "mine");  // S-mine is an account of this device
  QStringList sids;
  for (const FriendPtr& contact : newCallContacts(state(), *account_)) sids.append(contact->sid);
  EXPECT_EQ(sids, (QStringList{"S-amy", "S-peer", "S-zed"}));
}

TEST_F(CallScreens, TheGroupPickerRingsAtMostOneFewerThanTheCallHolds) {
  WindowGroupCallPages groupPages(state(), ui, pages);
  const GroupCallPages::NameOf nameOf = [](const QString& sid) { return "name of " + sid; };
  QList<QString> many;
  for (int i = 0; i < 12; ++i) many.append(QStringLiteral("S-%1").arg(i));

  Pending<std::optional<QList<QString>>> picking = Pending<std::optional<QList<QString>>>::of(
      groupPages.pickMembers(many, nameOf, true));
  ASSERT_TRUE(until([&] { return top<PickerModel>() != nullptr; }));
  EXPECT_EQ(top<PickerModel>()->title(), "选择成员");
  EXPECT_EQ(top<PickerModel>()->actionLabel(), "视频通话");
  EXPECT_EQ(top<PickerModel>()->counter(), "已选 0 人 / 8");
  for (const QString& sid : many) top<PickerModel>()->toggle(sid);
  EXPECT_EQ(top<PickerModel>()->chosen().size(), 8);
  top<PickerModel>()->toggle("S-3");
  top<PickerModel>()->toggle("S-2");
  top<PickerModel>()->confirm();
  ASSERT_TRUE(until([&] { return picking.isDone(); }));
  EXPECT_EQ(await(picking.result()), (QList<QString>{"S-0", "S-1", "S-4", "S-5", "S-6", "S-7"}));

  Pending<std::optional<QList<QString>>> voice = Pending<std::optional<QList<QString>>>::of(
      groupPages.pickMembers({}, nameOf, false));
  ASSERT_TRUE(until([&] { return top<PickerModel>() != nullptr; }));
  EXPECT_EQ(top<PickerModel>()->counter(), "已选 0 人 / 11");
  EXPECT_EQ(top<PickerModel>()->emptyText(), "群里没有其他成员");
  top<PickerModel>()->cancel();
  ASSERT_TRUE(until([&] { return voice.isDone(); }));
  EXPECT_EQ(await(voice.result()), std::nullopt);
}

TEST_F(CallScreens, TheInvitePickerListsTheJoinedTickedAndReturnsOnlyThePickedInCandidateOrder) {
  const QHash<QString, QString> names = {{"S-z", "张三"}, {"S-a", "Amy"}, {"S-b", "bob"}, {"S-in", "Ian"}};
  Pending<std::optional<QStringList>> picking = Pending<std::optional<QStringList>>::of(
      showCallPicker(ui, {"S-z", "S-a", "S-b"}, [&names](const QString& sid) { return names.value(sid); }, {"S-in"}));
  ASSERT_TRUE(until([&] { return top<CallMemberPickerModel>() != nullptr; }));
  CallMemberPickerModel& picker = *top<CallMemberPickerModel>();
  EXPECT_EQ(picker.letters(), (QStringList{"A", "B", "I", "Z"}));
  EXPECT_EQ(picker.currentLetter(), "A");
  EXPECT_FALSE(picker.canConfirm());
  EXPECT_EQ(picker.nextLabel(), "下一步");

  picker.toggle("S-in");  // already in the call
  picker.toggle("S-z");
  picker.toggle("S-a");
  EXPECT_EQ(picker.nextLabel(), "下一步(2)");

  picker.setSearch("zs");
  EXPECT_EQ(picker.letters(), QStringList{"Z"});
  picker.setSearch("nobody");
  EXPECT_TRUE(picker.rows().isEmpty());
  EXPECT_EQ(picker.emptyText(), "没有找到");
  picker.setSearch({});
  // B's header sits under A's one row; the short list stops at its end.
  EXPECT_EQ(picker.jump(picker.letterIndexAt(20), 1000), 100);
  EXPECT_EQ(picker.currentLetter(), "B");
  EXPECT_EQ(picker.jump(picker.letterIndexAt(500), 150), 150);
  EXPECT_EQ(picker.currentLetter(), "Z");
  picker.scrolled(0);
  EXPECT_EQ(picker.currentLetter(), "A");

  picker.confirm();
  ASSERT_TRUE(until([&] { return picking.isDone(); }));
  EXPECT_EQ(await(picking.result()), (QStringList{"S-z", "S-a"})) << "the candidates' order, not the ticking";
}

TEST_F(CallScreens, AnInvitePickerWithNobodyToAddSaysSo) {
  CallMemberPickerModel picker({}, [](const QString&) { return QString(); }, {}, nullptr);
  EXPECT_TRUE(picker.rows().isEmpty());
  EXPECT_EQ(picker.emptyText(), "没有可以邀请的人");
  EXPECT_EQ(picker.currentLetter(), "");
  EXPECT_EQ(picker.jump(0, 100), -1);
  CallMemberPickerModel page({}, [](const QString&) { return QString(); }, {}, nullptr);
  page.showAsSheet();
  EXPECT_EQ(page.emptyText(), "没有可以添加的联系人") << "the phone's page";
}

// Knows of one running call, in the group "g1", and counts the checks.
class AnnouncingGroupCalls final : public IdleGroupCallService {
 public:
  explicit AnnouncingGroupCalls(int& checks) : checks_(checks) {}
  std::optional<calls::GroupCallNotice> ongoing(const QString& gid) const override {
    if (gid != u"g1") return std::nullopt;
    return calls::GroupCallNotice{.callId = "call-1", .video = true, .starter = "S-peer"};
  }
  QCoro::Task<bool> checkOngoing(calls::GroupPtr) override {
    ++checks_;
    co_return true;
  }

 private:
  int& checks_;
};

TEST_F(CallScreens, TheJoinBannerReadsTheGroupCallServicesNotices) {
  int checks = 0;
  services_ = [&checks](AppServices& services) {
    services.groupCalls = [&checks](AppState&, Messenger&, RelayClient&, calls::TurnFetch) {
      return std::make_unique<AnnouncingGroupCalls>(checks);
    };
  };
  reload();
  GroupCallNotices notices(state());
  const std::optional<OngoingGroupCall> running = notices.ongoing("g1");
  ASSERT_TRUE(running);
  EXPECT_EQ(running->callId, "call-1");
  EXPECT_TRUE(running->video);
  EXPECT_EQ(notices.ongoing("g2"), std::nullopt);
  notices.checkOngoing(account_, std::make_shared<models::Group>(QStringLiteral("g1"), 1, QByteArray("mls")));
  EXPECT_TRUE(until([&] { return checks == 1; }));
}

TEST_F(CallScreens, TheEditMenuClearsEveryRecordAfterTheQuestionBlockedPeersIncluded) {
  friendNamed("S-blocked", "Bea");
  account_->blocked.insertOrAssign(QStringLiteral("S-blocked"), QStringLiteral("blocked"));
  using models::CallResult;
  account_->callLogs = {record("1", "S-peer", CallResult::talked), record("2", "S-blocked", CallResult::missed, false)};
  CallsPaneListModel pane(state(), ui, clock_, home, pages, account_);
  QStringList ids;
  for (const QVariant& entry : CallsPaneListModel::editEntries()) ids.append(entry.isNull() ? "-" : entry.toMap()["id"].toString());
  EXPECT_EQ(ids, (QStringList{"0", "-", "1"}));

  pane.edit("0");
  auto* question = top<ConfirmDialogModel>();
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(question->title(), "清除全部通话记录？");
  question->cancel();
  clock_.advance(0);
  EXPECT_EQ(account_->callLogs.size(), 2) << "cancelled";
  pane.edit("0");
  top<ConfirmDialogModel>()->confirm();
  ASSERT_TRUE(until([&] { return account_->callLogs.isEmpty(); })) << "the blocked peer's record goes too";
  EXPECT_TRUE(pane.empty());

  pane.edit("1");
  EXPECT_EQ(home.paneKey().parts, QStringList{"call-select"});
}

TEST_F(CallScreens, TheSelectionPageTicksAllOrSomeAndFollowsRecordsDeletedElsewhere) {
  friendNamed("S-blocked", "Bea");
  account_->blocked.insertOrAssign(QStringLiteral("S-blocked"), QStringLiteral("blocked"));
  using models::CallResult;
  account_->callLogs = {record("1", "S-peer", CallResult::talked), record("2", "S-blocked", CallResult::missed, false),
                        record("3", "S-peer", CallResult::busy), record("4", "S-gone", CallResult::failed)};
  CallsPaneListModel select(state(), ui, clock_, home, pages, account_);
  EXPECT_EQ(CallsPaneListModel::countPieces(), (QStringList{"已选 ", " 条"}));
  EXPECT_EQ(select.deleteLabel(), "删除(0)");

  select.togglePickAll();
  EXPECT_TRUE(select.allPicked()) << "every shown record, the blocked peer's is not shown";
  EXPECT_EQ(select.pickedCount(), 3);
  select.togglePickAll();
  EXPECT_EQ(select.pickedCount(), 0);
  select.togglePick(0);
  select.togglePick(2);
  EXPECT_FALSE(select.allPicked());
  EXPECT_TRUE(select.rows()[2].picked);

  const models::CallLog gone = account_->callLogs[3];
  state().deleteCallLog(*account_, gone);  // deleted elsewhere
  ASSERT_TRUE(until([&] { return select.pickedCount() == 1; }));
  EXPECT_EQ(select.deleteLabel(), "删除(1)");

  int closed = 0;
  QObject::connect(&select, &CallsPaneListModel::closeRequested, [&] { ++closed; });
  select.removePicked();
  auto* question = top<ConfirmDialogModel>();
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(question->title(), "删除选中的 1 条通话记录？");
  question->confirm();
  ASSERT_TRUE(until([&] { return closed == 1; }));
  QStringList left;
  for (const models::CallLog& log : account_->callLogs) left.append(log.id);
  EXPECT_EQ(left, (QStringList{"2", "3"}));
}

QStringList shownNames(const NewCallPageModel& page) {
  QStringList names;
  for (const QVariant& row : page.rows()) names.append(row.toMap()["name"].toString());
  return names;
}

TEST_F(CallScreens, TheNewCallPageFindsTicksAndCallsInNameOrder) {
  friendNamed("S-zed", "zed");
  friendNamed("S-amy", "Amy");
  friendNamed("S-ann", "ann");
  NewCallPageModel page(state(), scripted, {.direct = pages, .group = pages}, account_, true);
  EXPECT_EQ(page.title(), "拨打视频");
  EXPECT_EQ(shownNames(page), (QStringList{"Amy", "ann", "peter", "zed"}));
  EXPECT_EQ(page.selectAllLabel(), "全选");
  EXPECT_FALSE(page.canStart());

  page.toggle("S-zed");
  page.setSearch("  A ");
  EXPECT_EQ(shownNames(page), (QStringList{"Amy", "ann"})) << "a name holding the search, any case";
  page.toggleAll();
  EXPECT_EQ(page.count(), 3) << "the hidden tick stays and counts";
  EXPECT_EQ(page.selectAllLabel(), "取消全选");
  page.toggleAll();
  EXPECT_EQ(page.count(), 1);
  page.setSearch("nobody");
  EXPECT_TRUE(page.rows().isEmpty());
  EXPECT_EQ(page.selectAllLabel(), "");

  page.setSearch("");
  page.toggle("S-ann");
  int closed = 0;
  QObject::connect(&page, &NewCallPageModel::closeRequested, [&] { ++closed; });
  page.start();
  ASSERT_TRUE(until([&] { return !pages.opened.isEmpty(); }));
  EXPECT_EQ(pages.opened, QStringList{"room S-ann,S-zed video"}) << "in name order, not ticking order";
  EXPECT_EQ(closed, 1);
}

TEST_F(CallScreens, TheNewCallPageStaysWithItsTicksWhenTheCallIsRefused) {
  for (int i = 0; i < 9; ++i) friendNamed(QStringLiteral("S-%1").arg(i), QStringLiteral("f%1").arg(i));
  NewCallPageModel page(state(), scripted, {.direct = pages, .group = pages}, account_, true);
  page.toggleAll();
  EXPECT_EQ(page.count(), 10);
  int closed = 0;
  QObject::connect(&page, &NewCallPageModel::closeRequested, [&] { ++closed; });
  page.start();
  ASSERT_TRUE(until([&] { return !scripted.snackTexts().isEmpty(); }));
  EXPECT_EQ(scripted.snackTexts(), QList<QString>{"多人通话最多 9 人"});
  EXPECT_EQ(closed, 0);
  EXPECT_EQ(page.count(), 10);

  for (const FriendPtr& contact : account_->friends) contact->connected = false;
  state().notifyListeners();
  ASSERT_TRUE(until([&] { return page.noContacts(); }));
  EXPECT_EQ(page.count(), 0) << "contacts who went away leave the selection";
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::app::testing

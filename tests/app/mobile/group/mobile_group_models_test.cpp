// What the phone's group pages add to the desktop's view models: the info
// page's rows and member sheet, the proposal banner, and a draft page that
// closes once given up.
#include <gtest/gtest.h>

#include "group_info_fixture.h"
#include "screens/drafts/group_draft_pane_model.h"
#include "screens/group_info/group_info_model.h"
#include "screens/group_proposals/proposal_toast_model.h"

namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

class MobileGroupModels : public GroupInfoTest {
 protected:
  // The callback given to the page counts its calls in deleted_.
  std::unique_ptr<GroupInfoModel> infoPage() {
    return std::make_unique<GroupInfoModel>(services(), account_, group_, [this] { ++deleted_; });
  }
  // Reduces the rows to their keys in display order, so one comparison covers which rows exist and
  // how they are sorted.
  static QStringList keysOf(const QVariantList& rows) {
    QStringList keys;
    for (const QVariant& row : rows) keys << row.toMap().value("key").toString();
    return keys;
  }
  // A rename proposed by Bob that expires 600 s from the fake clock's present. The banner test
  // moves that clock by 8 s in total, so no proposal runs out during it.
  models::GroupProposal rename(const QString& id, const QString& name) const {
    return {.id = id, .type = models::ProposalType::rename, .proposer = bob_, .text = name,
            .expires = clock_.nowSeconds() + 600};
  }
};

TEST_F(MobileGroupModels, TheInfoPagesRowsFollowTheRoleAndWhetherTheGroupIsUsable) {
  struct Case {
    const char* name;
    bool admin;
    models::GroupStatus status;
    bool dropped;
    QStringList rows;
  };
  // The dissolved and the dropped group have me as an admin, which shows that an unusable group
  // loses its management rows whatever the role. The dropped one is even still active, so the flag
  // alone is enough.
  const Case cases[] = {
      {"an admin", true, models::GroupStatus::active, false,
       {"proposals", "invite", "rename", "announce", "leave", "dissolve", "report", "delete"}},
      {"a member", false, models::GroupStatus::active, false, {"proposals", "invite", "leave", "report", "delete"}},
      {"a dissolved group", true, models::GroupStatus::dissolved, false, {"report", "delete"}},
      {"a group I left", false, models::GroupStatus::left, false, {"report", "delete"}},
      {"a dropped group", true, models::GroupStatus::active, true, {"report", "delete"}},
  };
  for (const Case& test : cases) {
    // The cases share one group, so the admins, the status and the dropped flag are set anew on
    // each pass and nothing carries over from the case before.
    setAdmins(test.admin ? QList<QString>{me_, bob_} : QList<QString>{bob_});
    group_->status = test.status;
    group_->dropped = test.dropped;
    const std::unique_ptr<GroupInfoModel> page = infoPage();
    EXPECT_EQ(keysOf(page->phoneRows()), test.rows) << test.name;
    const QVariantList rows = page->phoneRows();
    for (const QVariant& row : rows) {
      const QString key = row.toMap().value("key").toString();
      // Compared both ways: the three named rows must be marked, and the others, "leave" among
      // them, must not be.
      EXPECT_EQ(row.toMap().value("danger").toBool(), key == "dissolve" || key == "report" || key == "delete")
          << test.name << " " << key.toStdString();
    }
  }
}

TEST_F(MobileGroupModels, TheMemberSheetShowsEveryEntryWithItsReasonAndRunsOnlyTheEnabledOnes) {
  setAdmins({me_, bob_});  // a group of three: removing and revoking are refused
  const std::unique_ptr<GroupInfoModel> page = infoPage();
  EXPECT_TRUE(page->memberEntries(me_).isEmpty()) << "my own row opens nothing";

  // Maps each entry's key to the reason it is disabled; an empty reason means that the entry can
  // be run.
  QHash<QString, QString> reasons;
  for (const QVariant& entry : page->memberEntries(bob_)) {
    reasons.insert(entry.toMap().value("key").toString(), entry.toMap().value("disabled").toString());
  }
  EXPECT_EQ(reasons.keys().size(), 5) << "remark, friend, revoke, remove, report";
  EXPECT_EQ(reasons.value("remark"), "");
  EXPECT_EQ(reasons.value("revoke"), "只剩 3 人，撤销后没人能补上管理员");
  EXPECT_EQ(reasons.value("remove"), "移除后成员不足 3 人");

  // Two refusals of different kinds: removing Bob is listed but disabled, while my own row has no
  // entries at all.
  page->runMember(bob_, "remove");
  page->runMember(me_, "remark");
  // Runs what is due at once without moving the time, so a question that had been posted would
  // have shown up before the checks.
  clock_.advance(0);
  EXPECT_TRUE(ui_.confirms.empty()) << "a disabled entry asks nothing";
  EXPECT_TRUE(ui_.texts.empty()) << "nor does my own row";

  // Queued before the entry runs, since the fake UI answers from this list. The blanks around the
  // name must be gone from the stored remark.
  ui_.textAnswers = {QStringLiteral("  老鲍  ")};
  page->runMember(bob_, "remark");
  clock_.advance(0);
  ASSERT_EQ(ui_.texts.size(), 1);
  EXPECT_EQ(ui_.texts[0].title, "群内备注");
  EXPECT_EQ(*group_->remarks.find(bob_), "老鲍");
}

TEST_F(MobileGroupModels, TheBannerShowsTheNewestProposalForThreeSecondsAndItsTapOpensTheProposals) {
  QList<QString> opened;
  // The callback stands in for opening the proposals page: it records the group's id, so the test
  // can tell a tap from a flick.
  ProposalToastModel toast(state(), clock_, [&](const AccountPtr& account, const GroupPtr& group) {
    EXPECT_EQ(account, account_);
    opened.append(group->gid);
  });
  group_->name = QStringLiteral("山友");
  EXPECT_FALSE(toast.shown());

  state().groupState().alertProposal(group_, rename("p1", "周末山友"));
  ASSERT_TRUE(toast.shown());
  EXPECT_EQ(toast.title(), "山友 有新的管理提案");
  EXPECT_EQ(toast.detail(), "Bob：群名改为「周末山友」");
  // With the next step of 2 s this makes 4 s since p1 but 2 s since p2, so the card is still up.
  // One more second completes three for p2 and takes it down, which shows that a new proposal
  // restarts the count.
  clock_.advance(2'000);
  state().groupState().alertProposal(group_, rename("p2", "山友会"));
  EXPECT_EQ(toast.proposalId(), "p2") << "the newest replaces the shown one at once";
  clock_.advance(2'000);
  EXPECT_TRUE(toast.shown()) << "three seconds from the second one's arrival";
  clock_.advance(1'000);
  EXPECT_FALSE(toast.shown());

  state().groupState().alertProposal(group_, rename("p3", "山友"));
  // Empties the shared alert value while the card is up. The card has to keep its own proposal, or
  // the tap below would have no group to open.
  state().groupState().proposalToast().setValue(std::nullopt);
  EXPECT_TRUE(toast.shown()) << "a cleared alert leaves the card";
  toast.open();
  EXPECT_FALSE(toast.shown());
  EXPECT_EQ(opened, QList<QString>{group_->gid});

  state().groupState().alertProposal(group_, rename("p4", "山友"));
  toast.hide();  // the flick up
  EXPECT_FALSE(toast.shown());
  EXPECT_EQ(opened.size(), 1) << "a flick opens nothing";
  // Lets the three seconds of the flicked card run out, to check that its timer brings nothing
  // back.
  clock_.advance(3'000);
  EXPECT_FALSE(toast.shown());

  // The second account is under the same identity but is not the one in use, and the group is
  // listed in that account alone.
  const AccountPtr other = addAccount(*identity_, "u-other");
  auto theirs = std::make_shared<models::Group>("G-other", 0, QByteArray());
  other->groups.append(theirs);
  state().groupState().alertProposal(theirs, rename("p5", "别处"));
  EXPECT_FALSE(toast.shown()) << "a group of another sub-account raises none";
}

TEST_F(MobileGroupModels, AGivenUpDraftClosesItsPage) {
  account_->groupDrafts.append({.id = "D1", .name = "Climbers", .sentAt = clock_.nowSeconds(),
                                .invitees = {"S-amy", "S-ben"}});
  HomeModel home(state());
  GroupDraftPaneModel draft({.state = state(), .ui = ui_, .clock = clock_, .home = home}, account_,
                            account_->groupDrafts[0]);
  int closed = 0;
  QObject::connect(&draft, &GroupDraftPaneModel::closed, [&] { ++closed; });
  // The answers are used in order: the first cancel() is declined, the second confirmed.
  ui_.confirmAnswers = {false, true};
  draft.cancel();
  // Delivers the answer to the confirmation; the draft's fate is not checked until then.
  clock_.advance(0);
  EXPECT_EQ(closed, 0) << "declined: the page stays";
  EXPECT_EQ(account_->groupDrafts.size(), 1);
  draft.cancel();
  clock_.advance(0);
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(account_->groupDrafts.isEmpty());
}

}  // namespace
}  // namespace velaro::app::testing

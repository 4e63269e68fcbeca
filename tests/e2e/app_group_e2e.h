#pragma once

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "app_chat_e2e.h"
#include "services/messaging/group/group_messenger.h"

// People who are friends of one of them and members of a group that this one
// made by invitation, through the real relay.
namespace velaro::app::testing {

class AppGroupE2E : public AppChatE2E {
 protected:
  using AppChatE2E::AppChatE2E;

  bool until(const std::function<bool()>& condition, int steps = 300) {
    return waitAdvancing(clock_, condition, steps);
  }

  static GroupPtr groupOf(const Person& person, const QString& gid) {
    for (const GroupPtr& group : person.account->groups) {
      if (group->gid == gid) return group;
    }
    return nullptr;
  }

  // The invitees befriended by the admin, then in a group that the admin made
  // by invitation, all in one epoch; its gid, or empty when that did not
  // come about.
  QString crew(Person& admin, const std::vector<Person*>& invitees) {
    QList<FriendPtr> invited;
    for (Person* invitee : invitees) {
      befriend(admin, *invitee);
      invited.append(friendOf(admin, invitee->sid()));
    }
    const models::GroupDraft draft = await(admin.state().groupState().startGroup(admin.account, invited, "crew", false));
    for (Person* invitee : invitees) {
      if (!until([&] { return !invitee->account->groupInvites.isEmpty(); })) return {};
      EXPECT_EQ(invitee->account->groupInvites.first().id, draft.id);
      await(invitee->state().groupState().acceptGroupInvite(invitee->account, invitee->account->groupInvites.first()));
    }
    if (!until([&] { return !admin.account->groups.isEmpty(); })) return {};
    const QString gid = admin.account->groups.first()->gid;
    std::vector<Person*> everyone{&admin};
    everyone.insert(everyone.end(), invitees.begin(), invitees.end());
    return inOneEpoch(everyone, gid) ? gid : QString();
  }

  bool inOneEpoch(const std::vector<Person*>& people, const QString& gid) {
    return until([&] {
      std::optional<std::int64_t> epoch;
      for (const Person* person : people) {
        const GroupPtr group = groupOf(*person, gid);
        if (!group || group->members.size() != static_cast<qsizetype>(people.size())) return false;
        if (epoch && group->epoch != *epoch) return false;
        epoch = group->epoch;
      }
      return true;
    });
  }
};

}  // namespace velaro::app::testing

/*
 * Sets up the app with a group call service that records requests and shows whatever call the test
 * gives it. The constructor installs the service, loads the app and then adds friends and a group.
 * Tests build calls with callIn and seat, and make them current before they open a page on them.
 */
#pragma once

#include <memory>

#include "call_page_fixture.h"
#include "call_screens/group_call_screen.h"
#include "held_group_call_service.h"

// The group call page over the chat fixture's account, its friend and two
// more, with a group call service the test drives.
namespace velaro::app::testing {

class GroupCallScreenTest : public CallPageTest {
 protected:
  GroupCallScreenTest() {
    // Must be set before reload(), which builds the service through it. The app owns the service;
    // calls_ only points to it.
    services_ = [this](AppServices& services) {
      services.groupCalls = [this](AppState&, Messenger&, RelayClient&, calls::TurnFetch) {
        auto made = std::make_unique<HeldGroupCallService>();
        calls_ = made.get();
        return made;
      };
    };
    reload();
    nameFriend(peer_, QStringLiteral("周晓雨"));
    nameFriend(addFriend(*account_, "S-bea"), QStringLiteral("贝雅"));
    nameFriend(addFriend(*account_, "S-cai"), QStringLiteral("蔡明"));
    group_ = std::make_shared<models::Group>(QStringLiteral("g-1"), 1, QByteArray("mls"));
    group_->name = QStringLiteral("周末爬山");
    // S-dan is in the group without being added as a friend, so a name for S-dan has to come from
    // the group.
    for (const char* sid : {"S-peer", "S-bea", "S-cai", "S-dan"}) group_->members.append({.sid = sid});
    account_->groups.append(group_);
  }

  static void nameFriend(const FriendPtr& contact, const QString& name) {
    contact->nickname = name;
    contact->markChanged();
  }

  // Without a start the page shows the service's current call; with one it is to begin the call
  // itself.
  std::unique_ptr<calls::GroupCallScreen> open(calls::GroupCallStart start = {}) {
    return shown(std::make_unique<calls::GroupCallScreen>(pageServices<calls::GroupCallService>(*calls_),
                                                          std::move(start)));
  }

  // A call of the fixture's group, or a room call, in the phase.
  calls::GroupCallInfo callIn(calls::GroupCallPhase phase, bool room = false) const {
    calls::GroupCallInfo call{.callId = "gcall-1", .accountSid = account_->sid(), .phase = phase};
    // A call without a group id is a room call. The call id is always the same, so showing another
    // result updates the same call.
    if (!room) call.groupId = group_->gid;
    call.inviter = QStringLiteral("S-peer");
    return call;
  }

  // A seat without a sid is one whose person is not known yet; a seat without a stream sends no
  // picture. The stream's name comes from the pid: "p1" gives "v-p1".
  static calls::GroupCallMember seat(const QString& pid, std::optional<QString> sid, bool video = false) {
    return {.pid = pid, .sid = std::move(sid), .stream = video ? std::optional<QString>("v-" + pid) : std::nullopt};
  }

  HeldGroupCallService* calls_ = nullptr;
  GroupPtr group_;
};

}  // namespace velaro::app::testing

#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "app/chat_actions/scripted_sheets.h"
#include "app/screens/scripted_ui_host.h"
#include "app_state_fixture.h"
#include "group_actions/group_call_pages.h"
#include "group_actions/group_chat_actions.h"

// A group of three made by the core (me, Bob and Carol) held by a real
// application state, whose relay the test plays: each send goes out when the
// test lets the relay accept it. Messages from the others are handed over
// as the group engine would.
namespace velaro::app::testing {

// Records what the call pages were asked to do.
class RecordingGroupCallPages final : public GroupCallPages {
 public:
  QCoro::Task<bool> checkNetwork(AppState&, AccountPtr) override { co_return online; }
  QCoro::Task<std::optional<QList<QString>>> pickMembers(QList<QString> candidates, NameOf nameOf,
                                                         bool video) override {
    offered.append(candidates);
    for (const QString& sid : candidates) offeredNames.append(nameOf(sid));
    pickedVideo = video;
    co_return std::optional<QList<QString>>(pickAnswer);
  }
  void start(AccountPtr, GroupPtr, QList<QString> picked, bool video) override {
    started.append({picked, video});
  }
  void join(AccountPtr, GroupPtr group) override { joined.append(group->gid); }

  bool online = true;
  std::optional<QList<QString>> pickAnswer;
  QList<QList<QString>> offered;
  QList<QString> offeredNames;
  bool pickedVideo = false;
  QList<std::pair<QList<QString>, bool>> started;
  QList<QString> joined;
};

class GroupChatTest : public AppStateTest {
 protected:
  GroupChatTest();
  ~GroupChatTest() override;

  // With phone, the actions of the phone's group page.
  std::unique_ptr<GroupChatActions> makeActions(bool phone = false);
  // The relay accepts the next n posts.
  void relayAccepts(int n = 1);
  // A message of a member, as the group engine hands it over.
  models::Message receive(const QString& from, const QString& text = QStringLiteral("hi"),
                          std::function<void(models::Message::Fields&)> change = {});
  // Sends a text of mine that the relay accepts; my copy.
  models::Message sent(const QString& text);
  void makeAdmin(const QString& sid, bool admin);
  // A minute apart: Bob's greeting, Carol's answer mentioning Bob (pinned
  // by Bob), and my reply; Carol's message.
  models::Message talkOfThree();

  MasterPtr identity_;
  AccountPtr account_;
  GroupPtr group_;
  QString me_, bob_, carol_;
  ScriptedUiHost ui_;
  ScriptedSheets sheets_;
  RecordingGroupCallPages calls_;
  std::unique_ptr<GroupChatActions> actions_;

 private:
  int received_ = 0;
};

}  // namespace velaro::app::testing

#pragma once

#include <memory>

#include "app/support/scripted_call_service.h"
#include "app/support/scripted_files.h"
#include "chat_builders.h"
#include "fake_media_outbox.h"
#include "group_chat_fixture.h"
#include "screens/group/group_pane_model.h"
#include "services/calls/call_services.h"

// A group pane over the group of three of the group actions' fixture, with
// a scripted member chooser and the group calls the test sets.
namespace velaro::app::testing {

// The running group calls the test announces.
class AnnouncedGroupCalls final : public OngoingGroupCalls {
 public:
  std::optional<OngoingGroupCall> ongoing(const QString& gid) const override {
    const auto found = calls.constFind(gid);
    if (found == calls.constEnd()) return std::nullopt;
    return *found;
  }
  void checkOngoing(AccountPtr, GroupPtr group) override { checked.append(group->gid); }
  QHash<QString, OngoingGroupCall> calls;
  QList<QString> checked;
};

// The call this device is in, as the test sets it.
class SetGroupCallService final : public IdleGroupCallService {
 public:
  std::optional<calls::GroupCallInfo> call() const override { return current; }
  std::optional<calls::GroupCallInfo> current;
};

class GroupPaneTest : public GroupChatTest {
 protected:
  std::unique_ptr<GroupPaneModel> openPane(LocationChooser* placePicker = nullptr) {
    GroupPaneServices services{.pane = testPaneServices(state(), clock_, ui_, sheets_, outbox_, clipboard_, channels_,
                                                        saveDialog_, browser_, &linkMeta_),
                               .chooseOne =
                                   [this](QList<PickItem> items, QString title) {
                                     offered_.append(items);
                                     chooserTitles_.append(title);
                                     return answer(chosen_);
                                   },
                               .calls = calls_,
                               .ongoing = ongoing_};
    services.pane.placePicker = placePicker;
    return std::make_unique<GroupPaneModel>(std::move(services), account_, group_);
  }

  static QCoro::Task<std::optional<QString>> answer(std::optional<QString> chosen) { co_return chosen; }

  std::optional<QString> chosen_;  // what the member chooser answers
  QList<QList<PickItem>> offered_;
  QStringList chooserTitles_;
  AnnouncedGroupCalls ongoing_;
  FakeMediaOutbox outbox_{[this] { state().notifyListeners(); }};
  MemoryClipboard clipboard_;
  NoHostChannels channels_;
  ScriptedSaveDialog saveDialog_;
  RecordingBrowser browser_;
  NoLinkPages linkPages_;
  LinkMetaCache linkMeta_{linkPages_};
};

}  // namespace velaro::app::testing

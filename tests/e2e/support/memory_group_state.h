#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include "memory_messaging_state.h"
#include "services/messaging/group/group_app_state.h"

// The application state of a test with groups: the 1:1 part of
// MemoryMessagingState, and group rows, threads and notes in memory. A group
// save or a group receive can be made to fail once.
namespace velaro::app::testing {

using messaging::GroupPtr;

struct GroupEvent {
  QString kind;  // "reaction", "recall", "pin", "nudge"
  QString sender;
  QString target;
};

class MemoryGroupState final : public MemoryMessagingState, public messaging::GroupAppState {
 public:
  QList<models::MasterAccount*> identities() const override { return MemoryMessagingState::identities(); }
  void notifyListeners() override { MemoryMessagingState::notifyListeners(); }
  void markDirty() override { MemoryMessagingState::markDirty(); }
  QCoro::Task<void> flush() override { return MemoryMessagingState::flush(); }
  QCoro::Task<void> requireNetwork() override;

  QCoro::Task<void> saveGroup(AccountPtr account, GroupPtr group, QByteArray mls, std::int64_t seq,
                              messaging::GroupRowChange change) override;
  void addGroup(AccountPtr account, GroupPtr group) override;
  QCoro::Task<void> addGroupNote(AccountPtr account, GroupPtr group, QString text, QString id,
                                 QList<QString> mentions) override;
  void learnMemberName(GroupPtr group, QString sid, QString name) override;
  QString memberName(AccountPtr account, GroupPtr group, QString sid) const override;
  QCoro::Task<void> receiveGroupMessage(AccountPtr account, GroupPtr group, models::Message message) override;
  QCoro::Task<void> receiveGroupReaction(GroupPtr group, QString targetId, QString value, QString sender,
                                     models::ReactionMark mark) override;
  QCoro::Task<void> receiveGroupRecall(AccountPtr account, GroupPtr group, QString sender, QString targetId,
                                       std::int64_t tsMs) override;
  QCoro::Task<void> receiveGroupPin(GroupPtr group, QString targetId, models::PinMark mark) override;
  QCoro::Task<void> receiveGroupNudge(AccountPtr account, GroupPtr group, QString sender, QString nudged,
                                      QString messageId) override;
  void alertProposal(GroupPtr group, const models::GroupProposal& proposal) override;

  // The row as last saved, by gid.
  struct Row {
    QByteArray mls;
    std::int64_t seq = 0;
    models::GroupStatus status = models::GroupStatus::active;
    models::OrderedSet<QString> prevAdmins;
  };
  QHash<QString, Row> rows;
  QHash<QString, QList<QString>> groupNotes;  // by gid, in order
  QHash<QString, QList<GroupEvent>> groupEvents;
  QList<QString> alertedProposals;
  int groupSaves = 0;
  int duplicateGroupMessages = 0;  // received again under a known id
  bool failNextGroupSave = false;
  bool failNextGroupReceive = false;
  int groupReceivesBeforeFailure = 0;  // that go through before the failing one
  bool online = true;

 private:
  QCoro::Task<void> recordGroup(GroupPtr group, GroupEvent event);
  bool receiveFails();
  QHash<QString, QList<QString>> groupNoteIds_;
  // Every id this state appended to a group's messages, by gid: an id not in
  // it is new without a scan of the group's messages.
  QHash<QString, QSet<QString>> groupMessageIds_;
};

}  // namespace velaro::app::testing

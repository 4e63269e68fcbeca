#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "bindings/messaging_records.h"
#include "models/accounts.h"
#include "models/groups.h"
#include "services/messaging/group/group_app_state.h"
#include "state/groups/group_send_options.h"
#include "state/value_notifier.h"

// The groups of the application state: sending through the group engine,
// what the engine hands over, the local life of group threads and the
// administration commands. Owned by the AppState, whose saving, threads and
// sounds it shares; the group engine works against it.
namespace velaro::app {

class AppState;

using AccountPtr = std::shared_ptr<models::SubAccount>;
using FriendPtr = std::shared_ptr<models::Friend>;
using GroupPtr = std::shared_ptr<models::Group>;

// A new admin proposal for the proposal toast.
struct ProposalAnnouncement {
  AccountPtr account;
  GroupPtr group;
  models::GroupProposal proposal;
};

class GroupState final : public messaging::GroupAppState {
 public:
  explicit GroupState(AppState& state);
  GroupState(const GroupState&) = delete;
  GroupState& operator=(const GroupState&) = delete;

  // The state's own notification, saving and network check.
  QList<models::MasterAccount*> identities() const override;
  void notifyListeners() override;
  void markDirty() override;
  QCoro::Task<void> flush() override;
  QCoro::Task<void> requireNetwork() override;

  // Sending (group_send.cpp, group_message_ops.cpp)
  using GroupEncoder = std::function<QByteArray(const QString& id, std::int64_t tsMs)>;
  using GroupCopy = std::function<models::Message(const QString& id)>;
  bool groupAlive(const models::SubAccount& account, const models::Group& group) const;
  // The local copy; none when the group went away during the send. A failure is thrown.
  QCoro::Task<std::optional<models::Message>> sendToGroupOrThrow(AccountPtr account, GroupPtr group,
                                                                 GroupEncoder encode, GroupCopy copy);
  // Keeps a message for the group, posts it and shows its copy while the
  // group is held: whether the relay took it, none when it refused.
  QCoro::Task<std::optional<bool>> sendKeptToGroup(AccountPtr account, GroupPtr group, GroupEncoder encode,
                                                   GroupCopy copy);
  QCoro::Task<void> sendGroupText(AccountPtr account, GroupPtr group, QString text, GroupTextOptions options = {});
  QCoro::Task<void> sendGroupFile(AccountPtr account, GroupPtr group, QByteArray bytes, QString mime, QString name,
                                  GroupFileOptions options = {});
  // The id of the message sent, or none when the group went away meanwhile.
  QCoro::Task<std::optional<QString>> sendUploadedGroupFile(AccountPtr account, GroupPtr group, MediaInfo media,
                                                            QString replyTo);
  QCoro::Task<void> sendGroupPinText(AccountPtr account, GroupPtr group, QString text, QString hint, QString pin,
                                     QString replyTo);
  QCoro::Task<void> pinGroupMessage(AccountPtr account, GroupPtr group, models::Message message, bool pinned);
  QCoro::Task<void> pinGroupMessage(AccountPtr account, GroupPtr group, QString messageId, bool pin);
  QCoro::Task<void> reactToGroupMessage(AccountPtr account, GroupPtr group, models::Message message,
                                        QString reaction, bool on);
  QCoro::Task<void> nudgeGroupMember(AccountPtr account, GroupPtr group, QString sid);
  QCoro::Task<void> recallGroupMessage(AccountPtr account, GroupPtr group, models::Message message);
  QCoro::Task<void> deleteGroupRelayBlob(AccountPtr account, std::optional<MediaInfo> media);

  // The local life of group threads (group_local.cpp)
  QCoro::Task<void> saveGroup(AccountPtr account, GroupPtr group, QByteArray mls, std::int64_t seq,
                              messaging::GroupRowChange change) override;
  void addGroup(AccountPtr account, GroupPtr group) override;
  QCoro::Task<void> clearGroupMessages(AccountPtr account, GroupPtr group);
  QCoro::Task<void> removeGroupConversation(AccountPtr account, GroupPtr group);
  void dropGroup(const AccountPtr& account, const GroupPtr& group);

  // What the group engine hands over, and the members' names (group_receive.cpp)
  QCoro::Task<void> addGroupNote(AccountPtr account, GroupPtr group, QString text, QString id,
                                 QList<QString> mentions) override;
  void learnMemberName(GroupPtr group, QString sid, QString name) override;
  QString memberName(AccountPtr account, GroupPtr group, QString sid) const override;
  void setMemberRemark(models::Group& group, const QString& sid, const QString& remark);
  QCoro::Task<void> receiveGroupMessage(AccountPtr account, GroupPtr group, models::Message message) override;
  QCoro::Task<void> receiveGroupReaction(GroupPtr group, QString targetId, QString value, QString sender,
                                         models::ReactionMark mark) override;
  QCoro::Task<void> receiveGroupRecall(AccountPtr account, GroupPtr group, QString sender, QString targetId,
                                       std::int64_t tsMs) override;
  QCoro::Task<void> receiveGroupPin(GroupPtr group, QString targetId, models::PinMark mark) override;
  QCoro::Task<void> receiveGroupNudge(AccountPtr account, GroupPtr group, QString sender, QString nudged,
                                      QString messageId) override;
  void alertProposal(GroupPtr group, const models::GroupProposal& proposal) override;
  // The open proposal of the current sub-account's group last announced.
  ValueNotifier<std::optional<ProposalAnnouncement>>& proposalToast() { return proposalToast_; }

  // Administration (group_admin.cpp)
  bool isGroupAdmin(const models::SubAccount& account, const models::Group& group) const;
  QList<models::GroupProposal> openProposals(const models::Group& group) const;
  QCoro::Task<void> proposeAddMember(AccountPtr account, GroupPtr group, FriendPtr contact);
  QCoro::Task<void> proposeRejoin(AccountPtr account, GroupPtr group, FriendPtr contact);
  QCoro::Task<models::GroupProposal> proposeRemove(AccountPtr account, GroupPtr group, QString sid);
  QCoro::Task<models::GroupProposal> proposeAppointAdmin(AccountPtr account, GroupPtr group, QString sid);
  QCoro::Task<models::GroupProposal> proposeRevokeAdmin(AccountPtr account, GroupPtr group, QString sid);
  QCoro::Task<models::GroupProposal> proposeRename(AccountPtr account, GroupPtr group, QString name);
  QCoro::Task<models::GroupProposal> proposeAnnounce(AccountPtr account, GroupPtr group, QString text);
  QCoro::Task<models::GroupProposal> proposeDissolve(AccountPtr account, GroupPtr group);
  QCoro::Task<void> vote(AccountPtr account, GroupPtr group, models::GroupProposal proposal, bool approve,
                         QString reason = {});
  QCoro::Task<models::GroupDraft> startGroup(AccountPtr account, QList<FriendPtr> friends, QString name,
                                             bool single);
  bool creatingGroup(const models::GroupDraft& draft) const;
  QCoro::Task<GroupPtr> createGroupNow(AccountPtr account, models::GroupDraft draft);
  void cancelGroupDraft(const AccountPtr& account, const models::GroupDraft& draft);
  QCoro::Task<void> acceptGroupInvite(AccountPtr account, models::GroupInvite invite);
  QCoro::Task<void> declineGroupInvite(AccountPtr account, models::GroupInvite invite);
  void hideGroupInvite(models::GroupInvite& invite);
  QCoro::Task<void> leaveGroup(AccountPtr account, GroupPtr group);
  static bool leaveWouldDissolve(const models::Group& group);
  QCoro::Task<bool> requestGroupMember(AccountPtr account, GroupPtr group, QString sid, QString greeting);

 private:
  QCoro::Task<models::GroupProposal> propose(AccountPtr account, GroupPtr group, models::ProposalType type,
                                             QString sid, QString text);

  AppState& state_;
  ValueNotifier<std::optional<ProposalAnnouncement>> proposalToast_;
};

}  // namespace velaro::app

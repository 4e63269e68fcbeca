#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "bindings/group.h"
#include "bindings/messaging.h"
#include "relay_client/group_records.h"
#include "relay_client/one_shot.h"
#include "runtime/clock.h"
#include "runtime/errors.h"
#include "runtime/serial_queue.h"
#include "services/messaging/engine_parts.h"
#include "services/messaging/group/group_app_state.h"
#include "services/messaging/group/group_links.h"
#include "services/messaging/group/proposal_scheduler.h"
#include "services/messaging/handler_slots.h"

// The group side of the messaging engine: every open sub-account's MLS
// groups as relay queues. Per group, one lock orders every change of the
// state blob and seq, a send queue posts one message at a time and a commit
// queue one commit at a time; the socket's group frames pass one chain in
// arrival order. Owned next to the Messenger by the application state, main
// thread only, for the Messenger's whole life. The owner awaits close() after
// the sockets have closed and destroys it only then: work still running at
// destruction would resume on a dead engine.
namespace velaro::app::messaging {

// A queue payload that could not be fetched now; the item comes again after
// the group's resubscription.
class FetchLater : public StateError {
 public:
  FetchLater() : StateError(QStringLiteral("payload fetched later")) {}
};

// The payload of a group call signal.
struct GroupCallSignal {
  AccountPtr account;
  GroupPtr group;
  QString sender;
  QString kind;
  QByteArray payload;
  std::int64_t tsMs = 0;
};

// A note of a change of the member list.
struct MemberNote {
  QString text;
  QString id;
  QString sid;
};
struct MemberNoteContext {
  QString ownSid;
  QString commitKind;
  QString leaver;  // the SID of the group's pending leave proposal
  std::int64_t epoch = 0;
};
// Joins in the order of the new list, then departures in the order of the
// old; names are the current ones for joins and the old ones for departures.
QList<MemberNote> memberNotes(const models::OrderedMap<QString, QString>& before, const QList<GroupMember>& after,
                              const std::function<QString(const QString&)>& nameNow, const MemberNoteContext& context);

// The inner of a group message for (message id, time in ms).
using GroupInnerBuilder = std::function<QByteArray(const QString& id, std::int64_t tsMs)>;

struct GroupSendOptions {
  bool content = true;  // counts towards the next self-update
  std::optional<std::int64_t> tsMs;
  std::optional<QString> id;  // a kept text's own id on a later attempt; none: a new one
};

class GroupMessenger final : public GroupEngine, public GroupSystemInbox {
 public:
  static constexpr qsizetype inlineMax = 40'960;
  static constexpr qint64 fetchRetryMs = 10'000;
  static constexpr qint64 commitCatchUpTimeoutMs = 120'000;
  static constexpr qint64 catchUpTimeoutMs = 15'000;
  static constexpr qint64 maxDataRefBytes = 16 * 1024 * 1024;
  // Items held ahead of a gap, per group; beyond it the farthest are dropped
  // and come again with the next subscription.
  static constexpr qsizetype maxHeldItems = 512;
  // Queue items of one group taken together at most (well below maxHeldItems).
  static constexpr qsizetype maxRunItems = 64;

  // blobs may be null: then nothing big can be sent or fetched.
  GroupMessenger(GroupAppState& state, Clock& clock, GroupLinks& links, GroupBlobs* blobs);
  GroupMessenger(const GroupMessenger&) = delete;
  GroupMessenger& operator=(const GroupMessenger&) = delete;
  ~GroupMessenger() override;

  qint64 clockSeconds() const { return clock_.nowSeconds(); }
  // True when no group frame waits and no spawned task runs.
  bool idle() const { return frames_.isIdle() && tasks_ == 0; }
  // Takes no new frames or spawned work, ends the catch-up waits and
  // completes once nothing is under way any more (core calls and relay
  // requests included), so that the engine may then be destroyed.
  QCoro::Task<void> close();
  bool closing() const { return closing_; }

  // The group call service's hook for "gcall_*" signals of other members.
  std::function<void(const GroupCallSignal&)> onCallSignal;

  // --- Queue subscription and receiving (GroupEngine) ---
  qint64 since(const QString& identityId, const QString& gid) const override;
  void handleFrame(const QString& identityId, const Frame& frame) override;
  QCoro::Task<void> resume(AccountPtr account) override;
  void unsubscribe(const models::SubAccount& account) override;
  void offlineIdentity(const QString& identityId) override;
  void closeIdentity(const QString& identityId) override;

  void subscribe(const AccountPtr& account, const GroupPtr& group);
  void unsubscribe(const AccountPtr& account, const GroupPtr& group);
  void _resubscribeLater(AccountPtr account, GroupPtr group);
  std::optional<std::pair<AccountPtr, GroupPtr>> _find(const QString& identityId, const QString& gid) const;
  void _forget(const models::Group& group);
  models::OrderedMap<QString, QString> _memberNames(const AccountPtr& account, const GroupPtr& group) const;
  QCoro::Task<void> _noteMembers(AccountPtr account, GroupPtr group, models::OrderedMap<QString, QString> before,
                                 QString commitKind);

  // --- Group messaging core: lock, tasks, catch-up ---
  // Runs the action under the group's lock; fails at once, and again when
  // its turn comes, for a deleted group.
  template <class T>
  QCoro::Task<T> _locked(GroupPtr group, std::function<QCoro::Task<T>()> action);
  // Runs the task on a later turn; its failure is logged and dropped.
  void _spawn(const QString& label, std::function<QCoro::Task<void>()> task);
  // Waits, outside the lock, until the group reached the epoch and seq (or
  // ended); fails with "群消息还没同步完，请稍后再试" after the timeout.
  QCoro::Task<void> _catchUp(GroupPtr group, std::int64_t epoch = 0, std::int64_t seq = 0,
                             qint64 timeoutMs = catchUpTimeoutMs);
  void _changed(const models::Group& group);
  void _heard(const QString& gid, std::int64_t seq);

  // --- Sending ---
  QCoro::Task<QString> send(AccountPtr account, GroupPtr group, GroupInnerBuilder build,
                            GroupSendOptions options = {});
  // A system message never counts as content; the options give its id and time.
  QCoro::Task<QString> _sendSystem(AccountPtr account, GroupPtr group, QString kind, QByteArray payload,
                                   GroupSendOptions options = {});
  QCoro::Task<QString> sendNudge(AccountPtr account, GroupPtr group, QString nudged, GroupSendOptions options = {});

  // --- Commits and self-update ---
  using CommitBuilder = std::function<QCoro::Task<GroupOut>(QByteArray state)>;
  QCoro::Task<GroupCommitResult> commit(AccountPtr account, GroupPtr group, CommitBuilder build,
                                        std::optional<models::GroupProposal> executes = {});
  QCoro::Task<void> _selfUpdate(AccountPtr account, GroupPtr group);
  // Unix seconds when the member's weekly key update is due.
  static std::int64_t keyUpdateDue(const models::Group& group, const QString& ownSid);

  // --- Big payloads ---
  QCoro::Task<std::optional<GroupRef>> _refOf(AccountPtr account, QByteArray message);
  // ("group_ref", body) for a payload above inlineMax, else (kind, payload).
  QCoro::Task<std::pair<QString, QByteArray>> _wrapBig(AccountPtr account, QString kind,
                                                       std::shared_ptr<const QByteArray> payload);
  QCoro::Task<void> _sendBig(AccountPtr account, FriendPtr contact, std::shared_ptr<const QByteArray> welcome);
  struct Retry {
    AccountPtr account;
    GroupPtr group;
  };
  QCoro::Task<std::optional<std::pair<QString, QByteArray>>> _openBig(QByteArray body,
                                                                      std::optional<Retry> retry = {});
  QCoro::Task<std::optional<QByteArray>> _dataOf(AccountPtr account, GroupPtr group, nlohmann::json item);

  // --- Helpers shared by the group parts ---
  QCoro::Task<void> _save(AccountPtr account, GroupPtr group);
  void _updateToken(const AccountPtr& account, const GroupPtr& group);
  MlsIdentity _identity(const models::SubAccount& account) const;
  static QByteArray _b64(const QString& text);
  static bool _ignore(const QString& reason);

  // --- Group creation ---
  QCoro::Task<models::GroupDraft> invite(AccountPtr account, QList<FriendPtr> friends, QString name, bool single);
  void _autoCreate(AccountPtr account, QString draftId);
  QCoro::Task<GroupPtr> create(AccountPtr account, QString draftId);
  QCoro::Task<void> _sendWelcomes(AccountPtr account, GroupPtr group);
  QCoro::Task<void> _admitLate(AccountPtr account, GroupPtr group, QString sid, QByteArray keyPackage);
  QCoro::Task<void> _proposeLate(AccountPtr account, GroupPtr group);
  bool _isLateJoin(const models::Group& group, const models::GroupProposal& proposal, std::int64_t now) const;
  // The native encoding of a control payload of the kind.
  static QByteArray _payload(const QString& kind, const GroupPayload& fields);
  static QString _inviteKey(const QString& inviteId, const QString& sid) { return inviteId + "|" + sid; }

  // --- Joining groups ---
  QCoro::Task<bool> onSystem(AccountPtr account, FriendPtr contact, Inbound inner) override;
  // The received invitation with this id from this inviter; fail with a state error.
  QCoro::Task<void> accept(AccountPtr account, QString inviteId, QString from);
  QCoro::Task<void> decline(AccountPtr account, QString inviteId, QString from);
  void cancel(const AccountPtr& account, const QString& draftId);
  // Whether the creation of the draft is running now.
  bool creating(const QString& draftId) const { return creating_.contains(draftId); }
  QCoro::Task<bool> _join(AccountPtr account, FriendPtr contact, GroupPayload payload);
  QCoro::Task<void> _rejoin(AccountPtr account, GroupPtr group, QByteArray state, GroupInfo info, QString inviteId,
                            QString from);
  QCoro::Task<void> _takeWelcome(AccountPtr account, GroupPtr group, GroupInfo info);
  QCoro::Task<bool> _onWelcomeFwd(AccountPtr account, GroupPtr group, QString sender, QByteArray payload);
  // The first friend with the SID; "邀请人已不是好友" without one.
  FriendPtr _friend(const models::SubAccount& account, const QString& sid) const;
  // Removes the invitation and wipes its key package secret.
  void _dropInvite(models::SubAccount& account, const QString& inviteId, const QString& from);

  // --- Proposals and votes ---
  struct ProposeOptions {
    std::optional<QString> inviteKey;  // the member invite the addition is raised for
    QByteArray keyPackage;
    bool rejoin = false;
    QString sid;
    QString text;
  };
  // Raises the proposal in the group (an admin approves its own at once); fails with the refusal text.
  QCoro::Task<models::GroupProposal> propose(AccountPtr account, GroupPtr group, models::ProposalType type,
                                             ProposeOptions options);
  QCoro::Task<void> vote(AccountPtr account, GroupPtr group, QString proposalId, bool approve,
                         QString reason = {});
  // Executes a passed proposal; none when it cannot run (any more).
  QCoro::Task<std::optional<GroupCommitResult>> submit(AccountPtr account, GroupPtr group, QString proposalId);
  void _dropExecuted(const AccountPtr& account, const GroupPtr& group, const QList<QString>& executed);
  // The admins whose votes and pins count for a message of the epoch.
  models::OrderedSet<QString> _adminsAt(const models::Group& group, std::int64_t epoch) const;
  QCoro::Task<bool> _onProposal(AccountPtr account, GroupPtr group, GroupProcessed processed, QByteArray payload);
  QCoro::Task<bool> _onVote(AccountPtr account, GroupPtr group, QString sender, QByteArray payload);
  // The scheduler: approvals, executions, leave commits and resends that are due.
  void _due(const AccountPtr& account, const GroupPtr& group, std::int64_t now);
  void _recheckLater(AccountPtr account, GroupPtr group);

  // --- Maintenance, leaving and dissolving ---
  void maintain(AccountPtr account, std::int64_t now) override;
  // Ends an active group with the status; newState and seq, when given, are
  // saved with it.
  struct EndOptions {
    std::optional<models::GroupDeleteReason> deleteReason;
    std::optional<QByteArray> newState;
    std::optional<std::int64_t> seq;
  };
  QCoro::Task<void> _end(AccountPtr account, GroupPtr group, models::GroupStatus status, EndOptions options = {});
  QCoro::Task<void> _underMin(AccountPtr account, GroupPtr group);
  // Sends the own leave proposal; another member commits it.
  QCoro::Task<void> leave(AccountPtr account, GroupPtr group);
  QCoro::Task<void> _commitLeave(AccountPtr account, GroupPtr group);
  QCoro::Task<void> _dissolve(AccountPtr account, GroupPtr group, QByteArray approvals);
  QCoro::Task<void> _deleteOnRelay(AccountPtr account, GroupPtr group);
  // Forgets a group the user deleted (already marked and taken out of the
  // sub-account); drop runs once the group's queued work has finished.
  QCoro::Task<void> remove(AccountPtr account, GroupPtr group, std::function<QCoro::Task<void>()> drop);

  // --- Member invitations and welcomes ---
  // Invites a friend into the group (rejoin: re-adds a member whose device changed).
  QCoro::Task<void> inviteMember(AccountPtr account, GroupPtr group, FriendPtr contact, bool rejoin);
  QCoro::Task<void> _sendAdded(AccountPtr account, GroupPtr group);
  QCoro::Task<bool> _onInviteReply(AccountPtr account, FriendPtr contact, Inbound inner, GroupPayload payload);
  // Starts raising the add proposal of an accepted invite; returns at once.
  QCoro::Task<void> _proposeInvite(AccountPtr account, GroupPtr group, QString inviteKey);
  QCoro::Task<void> _sendInviteWelcome(AccountPtr account, GroupPtr group, QString inviteKey);
  QCoro::Task<void> _sendFwds(AccountPtr account, GroupPtr group);

 private:
  friend class GroupMessengerProbe;  // the unit tests' view of the engine state

  // Sending
  QCoro::Task<QString> _post(AccountPtr account, GroupPtr group, QString id, QByteArray inner, bool content);
  // Commits
  QCoro::Task<GroupCommitResult> _commit(AccountPtr account, GroupPtr group, CommitBuilder build,
                                         std::optional<models::GroupProposal> executes);
  // Receiving
  QCoro::Task<void> _takeArrived();
  // One frame, or queue items of one group that arrived together.
  QCoro::Task<void> _onFrames(QString identityId, QList<Frame> frames);
  QCoro::Task<void> _ready(AccountPtr account, GroupPtr group, Frame frame);
  QCoro::Task<void> _receive(AccountPtr account, GroupPtr group, QList<Frame> items);
  QCoro::Task<void> _takeHeld(AccountPtr account, GroupPtr group);
  QCoro::Task<void> _process(AccountPtr account, GroupPtr group, Frame item);
  // Whether the item may go in a run: an application message at hand that is not skipped.
  static bool _runnable(const models::Group& group, const Frame& item);
  // Takes the leading items of the run whose messages only touch the group's
  // thread, with one core call and one row save; how many it took.
  QCoro::Task<qsizetype> _processRun(AccountPtr account, GroupPtr group, QList<Frame> run);
  QCoro::Task<std::optional<std::pair<QByteArray, GroupInfo>>> _mergeOwn(QByteArray state, std::int64_t epoch);
  QCoro::Task<void> _noteCommitter(AccountPtr account, GroupPtr group, QByteArray proposal, QString committer);
  void _onLeaveProposal(const AccountPtr& account, const GroupPtr& group, const QString& leaver);
  void holdItem(const models::Group& group, std::int64_t seq, Frame item);
  // A gap that stays open 10 s makes the relay send the queue again from the seq.
  void recoverGapLater(const AccountPtr& account, const GroupPtr& group);
  void armResubscribe(const AccountPtr& account, const GroupPtr& group, bool whileHeld);
  // Application messages
  QCoro::Task<bool> _app(AccountPtr account, GroupPtr group, GroupProcessed processed, Inbound inner);
  // Whether a message of the inner kind only files something in the group's
  // thread, leaving its state blob, proposals and status alone.
  static bool _threadOnly(const QString& kind);
  // Creation
  QCoro::Task<void> _sendInvitesLater(AccountPtr account, QString draftId, QList<FriendPtr> remaining,
                                      QByteArray payload);
  QCoro::Task<void> sendInvite(AccountPtr account, FriendPtr contact, QByteArray payload);
  // The steps of create once the draft is marked as creating.
  QCoro::Task<GroupPtr> createNow(AccountPtr account, QString draftId);
  // Big payloads
  struct Uploader {
    GroupBlobs& blobs;
    DeviceKeys keys;
  };
  Uploader _uploader(const models::SubAccount& account) const;
  GroupBlobs& fileTransfer() const;

  QCoro::Task<void> runSpawned(std::function<QCoro::Task<void>()> task);
  bool drained() const;
  void wakeDrainWaiters();

  GroupAppState& state_;
  Clock& clock_;
  GroupLinks& links_;
  GroupBlobs* blobs_;

  // Core
  KeyedQueue lockTails_;
  KeyedQueue sendTails_;
  KeyedQueue commitTails_;
  QHash<QString, QList<OneShot<bool>>> waiters_;
  QHash<QString, std::int64_t> heardSeq_;
  int tasks_ = 0;
  bool closing_ = false;
  QList<OneShot<bool>> drainWaiters_;
  QSet<QString> selfUpdating_;
  // The "group_ref" body made for a payload buffer while that buffer lives.
  std::map<const QByteArray*, std::pair<std::weak_ptr<const QByteArray>, QByteArray>> bigRefs_;
  // Receiving
  QHash<QString, std::map<std::int64_t, Frame>> heldItems_;
  struct Arrived {
    QString identityId;
    Frame frame;
  };
  std::deque<Arrived> arrived_;  // frames not taken yet, in arrival order
  bool takingArrived_ = false;
  QHash<QString, QString> subscribed_;  // gid to the identity whose socket carries it
  SerialQueue frames_;
  std::map<QString, Timer> resubscribeTimers_;
  // Creation
  QSet<QString> creating_;
  QSet<QString> proposing_;

  // --- State of joining, proposals, maintenance and invitations ---
  void _autoApprove(const AccountPtr& account, const GroupPtr& group, const models::GroupProposal& proposal);
  // After the own approval made the proposal pass.
  QCoro::Task<void> _afterOwnPass(AccountPtr account, GroupPtr group, models::GroupProposal proposal);
  QCoro::Task<std::optional<GroupCommitResult>> _submitOnce(AccountPtr account, GroupPtr group,
                                                            QString proposalId);
  void _maintainGroup(const AccountPtr& account, const GroupPtr& group, std::int64_t now);
  QCoro::Task<void> _leaveOnce(AccountPtr account, GroupPtr group);
  models::GroupInvite* _receivedInvite(models::SubAccount& account, const QString& inviteId, const QString& from);
  FriendPtr _connectedFriend(const models::SubAccount& account, const QString& sid) const;
  QCoro::Task<void> _noteJoined(AccountPtr account, GroupPtr group, std::int64_t epoch);
  models::MemberInvite* _memberInvite(models::Group& group, const QString& inviteKey);

  QSet<QString> accepting_;                                          // invite keys of running accepts
  QHash<QString, std::pair<QString, std::int64_t>> pendingLeaves_;  // gid to (leaving SID, Unix seconds)
  RecheckTimers rechecks_{clock_};
  QHash<QString, std::int64_t> passedAt_;
  QSet<QString> submitting_;
  QSet<QString> autoApproving_;
  QSet<QString> deleting_;
  QSet<QString> forwarding_;
};

// Whether the group still takes queue items.
inline bool receivingGroup(const models::Group& group) {
  return !group.dropped && group.status == models::GroupStatus::active;
}

// The group lock's text for a deleted group.
QString groupDeletedText();

template <class T>
QCoro::Task<T> GroupMessenger::_locked(GroupPtr group, std::function<QCoro::Task<T>()> action) {
  if (group->dropped) throw StateError(groupDeletedText());
  std::function<QCoro::Task<T>()> turn = [group, &action]() -> QCoro::Task<T> {
    if (group->dropped) throw StateError(groupDeletedText());
    co_return co_await action();
  };
  co_return co_await lockTails_.run(group->gid, std::move(turn));
}

}  // namespace velaro::app::messaging

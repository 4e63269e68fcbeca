#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

#include "models/accounts.h"
#include "models/groups.h"
#include "models/marks.h"
#include "models/message.h"
#include "services/messaging/messaging_app_state.h"

// What the group engine asks of the application state: storing the group
// rows, the group threads and their notes, and the receive operations that
// file what members sent. The application state implements it; tests use an
// in-memory one.
namespace velaro::app::messaging {

using GroupPtr = std::shared_ptr<models::Group>;

// What a group row is saved with besides its blob and seq; unset parts keep
// the group's own.
struct GroupRowChange {
  std::optional<models::OrderedSet<QString>> prevAdmins;
  std::optional<models::GroupStatus> status;
};

class GroupAppState {
 public:
  virtual ~GroupAppState() = default;

  // Every identity on this device, in order.
  virtual QList<models::MasterAccount*> identities() const = 0;
  virtual void notifyListeners() = 0;
  virtual void markDirty() = 0;
  // Saves the whole state now; fails with the save's error.
  virtual QCoro::Task<void> flush() = 0;
  // Fails with NoNetworkException when the device has no network.
  virtual QCoro::Task<void> requireNetwork() = 0;

  // Writes the group row (state blob, seq and metadata); a failure throws
  // PersistException.
  virtual QCoro::Task<void> saveGroup(AccountPtr account, GroupPtr group, QByteArray mls, std::int64_t seq,
                                      GroupRowChange change) = 0;
  // Gives the group a local key and puts it first in the sub-account's list.
  virtual void addGroup(AccountPtr account, GroupPtr group) = 0;
  // A local note in the group thread, once per id.
  virtual QCoro::Task<void> addGroupNote(AccountPtr account, GroupPtr group, QString text, QString id,
                                         QList<QString> mentions) = 0;
  virtual void learnMemberName(GroupPtr group, QString sid, QString name) = 0;
  // The member's display name; the localised "未知用户" when none is known.
  virtual QString memberName(AccountPtr account, GroupPtr group, QString sid) const = 0;

  // The receive operations; a failed save throws PersistException.
  virtual QCoro::Task<void> receiveGroupMessage(AccountPtr account, GroupPtr group, models::Message message) = 0;
  virtual QCoro::Task<void> receiveGroupReaction(GroupPtr group, QString targetId, QString value, QString sender,
                                                 models::ReactionMark mark) = 0;
  virtual QCoro::Task<void> receiveGroupRecall(AccountPtr account, GroupPtr group, QString sender,
                                               QString targetId, std::int64_t tsMs) = 0;
  virtual QCoro::Task<void> receiveGroupPin(GroupPtr group, QString targetId, models::PinMark mark) = 0;
  virtual QCoro::Task<void> receiveGroupNudge(AccountPtr account, GroupPtr group, QString sender, QString nudged,
                                              QString messageId) = 0;
  // Publishes an open proposal of the current sub-account's group.
  virtual void alertProposal(GroupPtr group, const models::GroupProposal& proposal) = 0;
};

}  // namespace velaro::app::messaging

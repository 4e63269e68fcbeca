#pragma once

#include <qcoro/qcorotask.h>

#include <QStringList>
#include <functional>
#include <optional>

#include "services/calls/call_services.h"

// Where a 1:1 call grows into a room call: the picker of whom to invite and
// the room call page that takes the call over.
namespace velaro::app::calls {

class RoomCallPages {
 public:
  virtual ~RoomCallPages() = default;
  using NameOf = std::function<QString(const QString& sid)>;
  // The SIDs ticked among the candidates; none when the picker was left.
  virtual QCoro::Task<std::optional<QStringList>> pick(QStringList candidates, QStringList joined, NameOf nameOf) = 0;
  // Opens the room call page that starts the call with these members.
  virtual void open(AccountPtr account, QList<FriendPtr> members, bool video, RoomUpgrade upgrade) = 0;
};

}  // namespace velaro::app::calls

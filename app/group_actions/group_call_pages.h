#pragma once

#include <qcoro/qcorotask.h>

#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "state/app_state.h"

// The pages a group call goes through: the check of the network, the
// picker of whom to call and the call page that starts or joins the call.
namespace velaro::app {

class GroupCallPages {
 public:
  virtual ~GroupCallPages() = default;
  // False when neither the device nor the relay link is on line; the check
  // has said so itself.
  virtual QCoro::Task<bool> checkNetwork(AppState& state, AccountPtr account) = 0;
  // The members picked to call (at most 8 others with video, 11 without);
  // none when the picker was left.
  using NameOf = std::function<QString(const QString& sid)>;
  virtual QCoro::Task<std::optional<QList<QString>>> pickMembers(QList<QString> candidates, NameOf nameOf,
                                                                 bool video) = 0;
  // Opens the call page that calls the picked members.
  virtual void start(AccountPtr account, GroupPtr group, QList<QString> picked, bool video) = 0;
  // Opens the call page that joins the group's running call.
  virtual void join(AccountPtr account, GroupPtr group) = 0;
};

}  // namespace velaro::app

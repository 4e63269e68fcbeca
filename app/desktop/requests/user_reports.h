#pragma once

#include <QString>

#include "state/app_state.h"

namespace velaro::app {

// Reporting a person to the operator's support mailbox.
class UserReports {
 public:
  virtual ~UserReports() = default;
  virtual void reportUser(AccountPtr account, const QString& name, const QString& sid) = 0;
};

// Until report mails are prepared: the request is only logged.
class NoUserReports final : public UserReports {
 public:
  void reportUser(AccountPtr account, const QString& name, const QString& sid) override;
};

}  // namespace velaro::app

#pragma once

#include <qcoro/qcorotask.h>

#include "state/app_state.h"

namespace velaro::app {

// Prepares the report mail about a group.
class GroupReporter {
 public:
  virtual ~GroupReporter() = default;
  virtual QCoro::Task<void> reportGroup(AccountPtr account, GroupPtr group) = 0;
};

// Until the report screen exists: nothing is reported.
class NoGroupReporter final : public GroupReporter {
 public:
  QCoro::Task<void> reportGroup(AccountPtr account, GroupPtr group) override;
};

}  // namespace velaro::app

#pragma once

#include <QHash>
#include <QHostAddress>
#include <QList>

#include "web/destination_rules.h"

namespace velaro::app::testing {

// Answers name lookups from a table; unknown names resolve to nothing.
class FakeResolver final : public HostResolver {
 public:
  QCoro::Task<QList<QHostAddress>> resolve(QString host) override {
    looked.push_back(host);
    co_return names.value(host);
  }

  QHash<QString, QList<QHostAddress>> names;
  QStringList looked;
};

}  // namespace velaro::app::testing

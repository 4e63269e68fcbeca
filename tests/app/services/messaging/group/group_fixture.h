#pragma once

#include <QString>

#include "models/groups.h"

// Groups of a chosen shape for the rule tables: members "m0", "m1", …, the
// first ones admins, at epoch 5.
namespace velaro::app::messaging::testing {

inline QString member(int index) { return QStringLiteral("m%1").arg(index); }

inline models::Group groupOf(int members, int admins = 1) {
  models::Group group(QStringLiteral("gid"), 0, {});
  group.epoch = 5;
  for (int i = 0; i < members; ++i) {
    group.members.append(
        GroupMember{.sid = member(i), .join_order = static_cast<std::uint32_t>(i), .admin = i < admins});
  }
  return group;
}

inline QString repeated(const QString& piece, int times) { return piece.repeated(times); }

}  // namespace velaro::app::messaging::testing

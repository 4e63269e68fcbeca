#pragma once

#include <qcoro/qcorotask.h>

#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "state/app_state.h"

namespace velaro::app {

// Who may be picked and how many. The blocker names why a friend cannot be
// picked; none: the friend can.
struct ContactPickRequest {
  QList<FriendPtr> candidates;  // in display order
  std::function<std::optional<QString>(const models::Friend&)> blocker;
  int limit = 50;
  int minimum = 1;
  // Runs at "完成" with the picked friends while the page stays; true closes
  // it. None: "完成" closes it at once.
  std::function<QCoro::Task<bool>(QList<FriendPtr>)> whenDone;
};

// A page of its own for picking friends (the phone's); the picked ones in
// candidate order, none when left.
using ContactPicker = std::function<QCoro::Task<std::optional<QList<FriendPtr>>>(ContactPickRequest)>;

}  // namespace velaro::app

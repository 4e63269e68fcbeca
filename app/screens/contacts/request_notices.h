#pragma once

#include <QObject>
#include <QSet>
#include <QString>

#include "state/state_subscription.h"
#include "ui/ui_host.h"

namespace velaro::app {

// Says so in a snack bar, with a message's tone, when a friend request
// reaches the current sub-account: without it a request only changed a
// badge in a column that may not be on screen. Requests that were waiting
// when the sub-account became current are not news.
class RequestNotices : public QObject {
 public:
  RequestNotices(AppState& state, UiHost& ui, QObject* parent = nullptr);

 private:
  void onStateChanged();

  AppState& state_;
  UiHost& ui_;
  const models::SubAccount* account_ = nullptr;
  QSet<QString> known_;  // SID and request id of each request seen
  StateSubscription subscription_;
};

}  // namespace velaro::app

#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QSet>
#include <QSocketNotifier>
#include <QString>

#include "desktop/home/home_model.h"
#include "state/app_state.h"
#include "state/state_subscription.h"

namespace velaro::app {

// A route for end-to-end tests of the real program where the window has no
// screen yet: it makes and follows invite links. Only when the environment
// sets SORVANI_TEST_ROUTE=stdin. It reads commands from standard input, one
// a line, and answers on the log as "test route: …" lines:
//   "invite"       → "test route: invite <link>" (a link of the current sub-account)
//   "befriend <link>" asks the link's owner; the owner accepts every request
//   "open <sid>"   opens the conversation with the friend
// It tells "test route: ready <sid>" once there is a current sub-account,
// and "test route: friend <sid>" once a friend's keys are in.
// Lives as long as the home it is a child of.
class ChatTestRoute : public QObject {
  Q_OBJECT

 public:
  // The route of this run, or none when the environment does not ask for it.
  static void attachIfAsked(AppState& state, HomeModel& home);

  ChatTestRoute(AppState& state, HomeModel& home);

 private:
  void readCommands();
  void run(const QString& line);
  void onStateChanged();
  QCoro::Task<void> befriend(QString link);
  QCoro::Task<void> accept(models::FriendRequest request);

  AppState& state_;
  HomeModel& home_;
  QSocketNotifier input_;
  QByteArray pending_;
  QSet<QString> accepting_;
  QSet<QString> told_;
  bool toldAccount_ = false;
  StateSubscription subscription_;  // last: it goes first
};

}  // namespace velaro::app

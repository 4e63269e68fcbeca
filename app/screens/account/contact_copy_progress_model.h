#pragma once

#include <QObject>
#include <QString>

#include "state/app_state.h"
#include "state/state_subscription.h"

namespace velaro::app {

// The receiving account's contact copy as it runs: waiting for the other
// phone's list, sending the friend requests, and the result, which stays
// until a new copy replaces it. Follows the state; keeps nothing itself.
class ContactCopyProgressModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(Phase phase READ phase NOTIFY changed)
  // "正在等待「{p0}」的手机…".
  Q_PROPERTY(QString waitingLine READ waitingLine NOTIFY changed)
  // While sending: handled over the total, -1 while the list is empty
  // (an indeterminate bar), and "next / total".
  Q_PROPERTY(double progress READ progress NOTIFY changed)
  Q_PROPERTY(QString countLine READ countLine NOTIFY changed)
  // Once done; the skipped and failed lines are empty at 0.
  Q_PROPERTY(QString sentLine READ sentLine NOTIFY changed)
  Q_PROPERTY(QString skippedLine READ skippedLine NOTIFY changed)
  Q_PROPERTY(QString failedLine READ failedLine NOTIFY changed)

 public:
  enum Phase { None, Waiting, Sending, Done };
  Q_ENUM(Phase)

  ContactCopyProgressModel(AppState& state, AccountPtr account, QObject* parent = nullptr);

  Phase phase() const;
  QString waitingLine() const;
  double progress() const;
  QString countLine() const;
  QString sentLine() const;
  QString skippedLine() const;
  QString failedLine() const;

 signals:
  void changed();

 private:
  const models::ContactCopyJob* job() const { return account_->copyIn ? &*account_->copyIn : nullptr; }

  AccountPtr account_;
  // Last: it calls back into the members above.
  StateSubscription subscription_;
};

}  // namespace velaro::app

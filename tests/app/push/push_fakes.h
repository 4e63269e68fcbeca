/*
 * Fakes for the ports the push code talks to: the app's state, the relay, the token source and the
 * notifier. They record what they are given in public fields and take their answers from public
 * fields too, which a test can set before or during a run. Listeners and hooks are kept so that a
 * test can fire them by hand.
 */
#pragma once

#include <QList>
#include <QSet>
#include <functional>

#include "push/push_notifications.h"
#include "push/push_ports.h"
#include "push/push_token_source.h"
#include "relay_client/one_shot.h"

namespace velaro::app::testing {

inline PushAccount pushAccount(const QString& uid, const QString& sid) {
  PushAccount account{uid, sid, true, false, {}};
  // The signature is simply the uid, so a test can tell whose signer was used. The uid is captured
  // by value because the signer outlives this call.
  account.signer = [uid](const QString&, const QString&, qint64, QByteArray) -> QCoro::Task<QByteArray> {
    co_return uid.toUtf8();
  };
  return account;
}

class FakePushAppState final : public PushAppState {
 public:
  bool hasMessenger() const override { return messenger; }
  QList<PushAccount> openAccounts() const override { return accounts; }
  void addChangeListener(std::function<void()> listener) override { changeListeners.push_back(std::move(listener)); }
  void addResumeListener(std::function<void()> listener) override { resumeListeners.push_back(std::move(listener)); }
  void setPushReleaseHook(PushReleaseHook hook) override { releaseHook = std::move(hook); }

  // Runs the change listeners only; a test that wants a resume calls resumeListeners itself.
  void changed() {
    for (const auto& listener : changeListeners) listener();
  }

  bool messenger = true;
  QList<PushAccount> accounts;
  QList<std::function<void()>> changeListeners;
  QList<std::function<void()>> resumeListeners;
  PushReleaseHook releaseHook;
};

// Registrations and deletions as the relay would take them; failing SIDs
// fail, and while a gate is set registrations wait for it.
class FakePushRelay final : public PushRelay {
 public:
  QCoro::Task<bool> registerPush(PushAccount account, nlohmann::ordered_json body) override {
    // Recorded first, so attempts that wait or fail are counted too.
    registrations.push_back({account.sid, body});
    if (gated) {
      // One gate each: a OneShot wakes a single waiter.
      OneShot<bool> gate;
      // The list keeps a copy, and setting that copy in openGate() wakes this waiter.
      waiting.push_back(gate);
      co_await gate;
    }
    // Looked up after the gate, so a test can change failing while the registration waits.
    if (failing.contains(account.sid)) throw std::runtime_error("relay down");
    co_return true;
  }
  QCoro::Task<void> deletePush(QString sid, QString token, RequestSigner signer) override {
    // The signer runs before the deletion is recorded, so one that throws leaves no entry.
    const QByteArray signedBy = co_await signer(QStringLiteral("DELETE"), QString(), 0, QByteArray());
    deletions.push_back({sid, token, QString::fromUtf8(signedBy)});
    if (failing.contains(sid)) throw std::runtime_error("relay down");
  }

  struct Registration {
    QString sid;
    nlohmann::ordered_json body;
  };
  struct Deletion {
    QString sid;
    QString token;
    QString signedBy;  // the uid whose signer signed
  };
  QList<Registration> registrations;
  QList<Deletion> deletions;
  void openGate() {
    // Reset first, so a registration begun by a woken waiter goes straight through and does not
    // add to the list being walked.
    gated = false;
    for (OneShot<bool>& gate : waiting) gate.set(true);
    waiting.clear();
  }

  QSet<QString> failing;
  bool gated = false;
  QList<OneShot<bool>> waiting;
};

class FakeTokenSource final : public PushTokenSource {
 public:
  QCoro::Task<std::optional<QString>> start(std::function<void()> asked) override {
    // The callback runs before the token is returned, and it may be empty.
    if (asked) asked();
    co_return token;
  }
  // Keeps one listener, the latest; a test reports a new token by calling changed.
  void onChanged(std::function<void(QString)> listener) override { changed = std::move(listener); }

  std::optional<QString> token;
  std::function<void(QString)> changed;
};

class RecordingNotifier final : public PushNotifier {
 public:
  QCoro::Task<void> show(PushNotice notice) override {
    shown.push_back(notice);
    // An ordinary notice leaves a showing call as it is.
    if (notice.call) callShowing = true;
    co_return;
  }
  // Reads and resets the flag in one step, so a second cancel returns false.
  QCoro::Task<bool> cancelIncomingCall() override { co_return std::exchange(callShowing, false); }
  QCoro::Task<void> clearAll() override {
    // Just counted: shown and callShowing stay as they were.
    ++clears;
    co_return;
  }

  QList<PushNotice> shown;
  bool callShowing = false;
  int clears = 0;
};

}  // namespace velaro::app::testing

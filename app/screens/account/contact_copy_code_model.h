#pragma once

#include <QObject>
#include <QString>

#include "runtime/clock.h"
#include "state/app_state.h"
#include "state/state_subscription.h"

namespace velaro::app {

// The contacts a copy of the account would carry: its connected friends
// that are not blocked, not demonstration contacts and not itself.
int copyableContacts(const models::SubAccount& account);

// The account's contact-copy code for another of the user's accounts to
// scan: valid 10 minutes with a countdown, faded once expired or once the
// other side scanned it (its token is no longer waiting), and made anew by
// "重新生成". Owned by its QML page; the 1 s timer only rebuilds it.
class ContactCopyCodeModel : public QObject {
  Q_OBJECT
  // Empty until the first code is made.
  Q_PROPERTY(QString code READ code NOTIFY changed)
  Q_PROPERTY(QString sid READ sid CONSTANT)
  Q_PROPERTY(QString name READ name NOTIFY changed)
  // "将复制 {p0} 个联系人".
  Q_PROPERTY(QString contactsLine READ contactsLine NOTIFY changed)
  Q_PROPERTY(bool expired READ expired NOTIFY changed)
  Q_PROPERTY(bool used READ used NOTIFY changed)
  // "有效期还剩 m:ss".
  Q_PROPERTY(QString countdown READ countdown NOTIFY changed)

 public:
  static constexpr qint64 kValidityMs = 600'000;

  ContactCopyCodeModel(AppState& state, Clock& clock, AccountPtr account, QObject* parent = nullptr);

  QString code() const { return code_; }
  QString sid() const { return account_->sid(); }
  QString name() const;
  QString contactsLine() const;
  bool expired() const;
  bool used() const;
  QString countdown() const;

  // "重新生成"; also the first code, right after the page was made.
  Q_INVOKABLE void regenerate();

 signals:
  void changed();

 private:
  qint64 leftMs() const { return expiresAtMs_ - clock_.nowMs(); }

  AppState& state_;
  Clock& clock_;
  AccountPtr account_;
  QString code_;
  // The creation time until the first code: expired, though none shows.
  qint64 expiresAtMs_;
  Timer first_;
  Timer tick_;
  // Last: it calls back into the members above.
  StateSubscription subscription_;
};

}  // namespace velaro::app

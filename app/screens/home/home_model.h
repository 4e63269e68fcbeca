#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantList>

#include "screens/home/pane_key.h"
#include "state/app_state.h"
#include "state/state_subscription.h"

namespace velaro::app {

// The desktop home's rules: the rail's sections and badges, which list
// column shows, and the right pane's key (at most one page above the
// placeholder). A change of the current sub-account closes the pane.
class HomeModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString section READ section NOTIFY changed)
  Q_PROPERTY(QString highlighted READ highlighted NOTIFY changed)
  Q_PROPERTY(QStringList paneKey READ paneKeyParts NOTIFY changed)
  Q_PROPERTY(bool noAccount READ noAccount NOTIFY changed)
  Q_PROPERTY(QVariantList railItems READ railItems NOTIFY changed)
  Q_PROPERTY(int paneMaxWidth READ paneMaxWidth NOTIFY changed)
  Q_PROPERTY(int pageSerial READ pageSerial NOTIFY changed)
  Q_PROPERTY(QString accountUid READ accountUid NOTIFY changed)

 public:
  // In rail order.
  static const QStringList kSections;

  explicit HomeModel(AppState& state, QObject* parent = nullptr);

  QString section() const { return section_; }
  // The section the rail marks: chats while there is no account.
  QString highlighted() const;
  const PaneKey& paneKey() const { return paneKey_; }
  QStringList paneKeyParts() const { return paneKey_.parts; }
  bool noAccount() const;
  // Each entry: section, label, icon, badge; only those shown.
  QVariantList railItems() const;
  // 0 for none.
  int paneMaxWidth() const;
  // Counts the pages opened: opening the shown key again makes a fresh page.
  int pageSerial() const { return pageSerial_; }
  // The current sub-account's uid; empty for none. List columns start
  // afresh when it changes.
  QString accountUid() const;

  Q_INVOKABLE void select(const QString& section);
  // Shows the page of the key above the placeholder, replacing any other.
  Q_INVOKABLE void open(const QStringList& key);
  // The same for a conversation opened from elsewhere: the home shows its
  // chats section.
  void openChat(const QStringList& key);
  // Back to the placeholder.
  Q_INVOKABLE void close();
  // The page of the key was closed by itself (Escape, its back button);
  // the key stays when another page has taken its place.
  Q_INVOKABLE void pageEnded(const QStringList& key, bool placeholderOnly);

  // 0.3 of the window, between 300 and 420.
  Q_INVOKABLE static int listColumnWidth(int windowWidth);

 signals:
  void changed();
  // The pane must return to its placeholder.
  void paneReset();

 private:
  void onStateChanged();

  AppState& state_;
  QString section_ = QStringLiteral("chats");
  PaneKey paneKey_;
  int pageSerial_ = 0;
  models::SubAccount* lastSeen_ = nullptr;
  // Last: it calls back into the members above.
  StateSubscription subscription_;
};

}  // namespace velaro::app

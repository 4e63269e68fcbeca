#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

#include "mobile/home_push.h"
#include "preferences/display_preferences.h"
#include "runtime/clock.h"
#include "screens/chat/chat_page_hooks.h"
#include "screens/home/home_model.h"
#include "state/app_state.h"
#include "state/state_subscription.h"

namespace velaro::app {

// The root page of the mobile presentation: three tabs of the current
// sub-account (0 contacts, 1 calls, 2 messages) behind the bottom bar, the
// identity button's red dot, the account bar of the "标签页" home style,
// and the push start a few seconds after an account first shows. The lists
// it reuses open their pages through its HomeModel; every key opened there
// becomes a page pushed on the mobile page stack.
class MobileHomeModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the application root for the phone's home")
  Q_PROPERTY(int tab READ tab NOTIFY changed)
  Q_PROPERTY(bool noAccount READ noAccount NOTIFY changed)
  Q_PROPERTY(QVariantList tabItems READ tabItems NOTIFY changed)
  Q_PROPERTY(bool otherUnread READ otherUnread NOTIFY changed)
  Q_PROPERTY(bool accountBar READ accountBar NOTIFY changed)
  Q_PROPERTY(QVariantList accountTabs READ accountTabItems NOTIFY changed)
  Q_PROPERTY(QString accountUid READ accountUid NOTIFY changed)
  Q_PROPERTY(HomeModel* home READ homeObject CONSTANT)
  Q_PROPERTY(MobilePageStack* pages READ pagesObject CONSTANT)

 public:
  struct Services {
    AppState& state;
    Clock& clock;
    // None when the application made no push service.
    HomePush* push = nullptr;
    // None: the classic home style.
    DisplayPreferences* display = nullptr;
  };

  // The delay before the push start: 5 s and up to 3 s more, drawn anew each time.
  static std::function<qint64()>& pushPromptDelay();

  explicit MobileHomeModel(Services services, QObject* parent = nullptr);
  ~MobileHomeModel() override;

  int tab() const { return tab_; }
  bool noAccount() const { return !state_.current(); }
  // Each: label, icon, selected, badge.
  QVariantList tabItems() const;
  bool otherUnread() const;
  bool accountBar() const;
  // Each: uid, label, selected, divider, dot.
  QVariantList accountTabItems() const;
  QString accountUid() const;
  HomeModel& home() { return home_; }
  HomeModel* homeObject() { return &home_; }
  // The stack the hooks' defaults push onto (this module's).
  MobilePageStack* pagesObject();
  bool pushPending() const { return pushTimer_.isActive(); }

  Q_INVOKABLE void select(int tab);
  // Makes the sub-account of that uid current; nothing for the current one.
  Q_INVOKABLE void switchTo(const QString& uid);

 signals:
  void changed();

 private:
  void onStateChanged();
  void onHomeChanged();

  AppState& state_;
  Clock& clock_;
  HomePush* push_;
  DisplayPreferences* display_;
  HomeModel home_;
  int tab_ = 2;
  bool started_ = false;
  bool accountAdded_ = false;
  std::optional<qsizetype> lastTotal_;
  models::SubAccount* lastCurrent_ = nullptr;
  Timer pushTimer_;
  QMetaObject::Connection styleChange_;
  StateSubscription subscription_;  // last: it goes first
};

}  // namespace velaro::app

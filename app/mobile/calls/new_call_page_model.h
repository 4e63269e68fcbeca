#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "call_screens/new_call.h"
#include "screens/home/home_model.h"
#include "state/app_state.h"
#include "state/state_subscription.h"
#include "ui/ui_host.h"

namespace velaro::app {

// The phone's page that places a new voice or video call: the contacts that
// can be called, found by name, ticked one by one or all shown at once; the
// call goes to one contact, or as a room call to several.
class NewCallPageModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the application root for the page")
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(bool video READ video CONSTANT)
  Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY changed)
  // Each shown contact: "sid", "name", "avatar", "checked".
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
  // No contact can be called at all.
  Q_PROPERTY(bool noContacts READ noContacts NOTIFY changed)
  // "全选" or "取消全选"; empty while no contact is shown.
  Q_PROPERTY(QString selectAllLabel READ selectAllLabel NOTIFY changed)
  Q_PROPERTY(int count READ count NOTIFY changed)
  // "已选 {p0} 人" cut at the count.
  Q_PROPERTY(QStringList countPieces READ countPieces CONSTANT)
  Q_PROPERTY(QString startLabel READ startLabel CONSTANT)
  Q_PROPERTY(bool canStart READ canStart NOTIFY changed)

 public:
  NewCallPageModel(AppState& state, UiHost& ui, CallPageLaunchers pages, AccountPtr account, bool video,
                   QObject* parent = nullptr);

  QString title() const;
  bool video() const { return video_; }
  QString search() const { return search_; }
  void setSearch(const QString& search);
  QVariantList rows() const;
  bool noContacts() const { return contacts_.isEmpty(); }
  QString selectAllLabel() const;
  int count() const { return static_cast<int>(selection_.chosen(contacts_).size()); }
  static QStringList countPieces();
  QString startLabel() const;
  bool canStart() const { return state_.calls() && count() > 0; }

  Q_INVOKABLE void toggle(const QString& sid);
  Q_INVOKABLE void toggleAll();
  // The call to the ticked contacts; the page closes just before it opens.
  Q_INVOKABLE void start();

 signals:
  void changed();
  void closeRequested();

 private:
  void refresh();
  QCoro::Task<void> starting(QList<FriendPtr> chosen);

  AppState& state_;
  UiHost& ui_;
  CallPageLaunchers pages_;
  AccountPtr account_;
  bool video_;
  QString search_;
  QList<FriendPtr> contacts_;
  NewCallSelection selection_;
  StateSubscription subscription_;  // last: it calls back into the members above
};

// Opens the new call page of the kind on the home's page stack once the
// network check passed.
QCoro::Task<void> openNewCall(AppState& state, UiHost& ui, QPointer<HomeModel> home, AccountPtr account, bool video);

}  // namespace velaro::app

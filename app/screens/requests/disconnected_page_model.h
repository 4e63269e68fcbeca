#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "screens/requests/disconnected_list_model.h"
#include "screens/requests/request_page_services.h"
#include "state/state_subscription.h"

namespace velaro::app {

// The right-pane page of an account's disconnected friends, rebuilt at
// every change of the state; a row or its button asks for a greeting and
// re-applies from the current sub-account. Owned by its QML page; a
// re-application ending after the page went shows nothing.
class DisconnectedPageModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the application root for the page")
  Q_PROPERTY(QString title READ title NOTIFY textsChanged)
  // The phone's title: "断联人 {p0}" with their number.
  Q_PROPERTY(QString countedTitle READ countedTitle NOTIFY changed)
  Q_PROPERTY(bool empty READ empty NOTIFY changed)
  Q_PROPERTY(QString emptyText READ emptyText NOTIFY textsChanged)
  Q_PROPERTY(QString reapplyLabel READ reapplyLabel NOTIFY textsChanged)
  Q_PROPERTY(DisconnectedListModel* rows READ rows CONSTANT)

 public:
  DisconnectedPageModel(RequestPageServices services, AccountPtr account, QObject* parent = nullptr);

  static QString title();
  QString countedTitle() const;
  bool empty() const { return rows_.rowCount() == 0; }
  static QString emptyText();
  static QString reapplyLabel();
  DisconnectedListModel* rowList() { return &rows_; }
  DisconnectedListModel* rows() { return &rows_; }

  Q_INVOKABLE void reapply(const QString& sid);

 signals:
  void textsChanged();
  void changed();

 private:
  void refresh();

  AppState& state_;
  Clock& clock_;
  WindowCardDialogs& dialogs_;
  AccountPtr account_;
  DisconnectedListModel rows_;
  // Last: it calls back into the members above.
  StateSubscription subscription_;
};

}  // namespace velaro::app

#pragma once

#include <QObject>
#include <QPointF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

#include "screens/requests/request_list_model.h"
#include "screens/requests/request_page_services.h"
#include "state/state_subscription.h"

namespace velaro::app {

// The right-pane page of an account's friend requests: the received ones
// waiting for an answer or the sent ones, by the chosen filter, rebuilt at
// every change of the state. Received rows answer on the row or in the
// request dialog; sent rows only tell where they stand. Owned by its QML
// page; work that resumes after the page went opens and shows nothing.
class RequestsPageModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the application root for the page")
  Q_PROPERTY(QString title READ title NOTIFY textsChanged)
  // The filter chips, each {value, label}: false "待核准", true "已送出".
  Q_PROPERTY(QVariantList filters READ filters NOTIFY textsChanged)
  Q_PROPERTY(bool sentShown READ sentShown NOTIFY changed)
  Q_PROPERTY(bool empty READ empty NOTIFY changed)
  Q_PROPERTY(QString emptyText READ emptyText NOTIFY textsChanged)
  Q_PROPERTY(QString declineLabel READ declineLabel NOTIFY textsChanged)
  Q_PROPERTY(QString acceptLabel READ acceptLabel NOTIFY textsChanged)
  Q_PROPERTY(QString moreLabel READ moreLabel NOTIFY textsChanged)
  Q_PROPERTY(RequestListModel* rows READ rows CONSTANT)

 public:
  // On the phone the page is "联系人请求", opens on the sent requests when
  // none was received, and its menu blocks first.
  RequestsPageModel(RequestPageServices services, AccountPtr account, bool phone = false, QObject* parent = nullptr);

  QString title() const;
  static QVariantList filters();
  bool sentShown() const { return sentShown_; }
  bool empty() const { return rows_.rowCount() == 0; }
  QString emptyText() const;
  static QString declineLabel();
  static QString acceptLabel();
  static QString moreLabel();
  RequestListModel* rowList() { return &rows_; }
  RequestListModel* rows() { return &rows_; }

  Q_INVOKABLE void showSent(bool sent);
  // A click on the row: the request dialog, or where a sent request stands.
  Q_INVOKABLE void open(const QString& key);
  Q_INVOKABLE void accept(const QString& key);
  Q_INVOKABLE void decline(const QString& key);
  // The "更多" menu at a point of the window: reporting, declining and blocking.
  Q_INVOKABLE void more(const QString& key, qreal x, qreal y);

 signals:
  void textsChanged();
  void changed();

 private:
  models::Time now() const { return models::timeFromMilliseconds(clock_.nowMs()); }
  std::optional<RequestItem> itemOf(const QString& key) const;
  void refresh();
  QCoro::Task<void> runMore(RequestItem item, QPointF at);

  AppState& state_;
  UiHost& ui_;
  Clock& clock_;
  WindowCardDialogs& dialogs_;
  UserReporter& reports_;
  AccountPtr account_;
  bool phone_;
  bool sentShown_ = false;
  RequestListModel rows_;
  // Last: it calls back into the members above.
  StateSubscription subscription_;
};

}  // namespace velaro::app

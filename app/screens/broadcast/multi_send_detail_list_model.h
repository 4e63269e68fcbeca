#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <functional>

#include "models/multi_send.h"
#include "runtime/clock.h"
#include "runtime/detached.h"
#include "screens/broadcast/broadcast_member_list_model.h"
#include "screens/broadcast/multi_send_lines.h"
#include "state/app_state.h"
#include "state/state_subscription.h"
#include "ui/keyed_list_model.h"
#include "ui/ui_host.h"

namespace velaro::app {

// One recipient of a multi-send with how far its copy got.
struct DeliveryRow {
  RecipientRow recipient;
  QString key;  // the SID
  RecipientStatus status;
  bool canRetry = false;
  bool operator==(const DeliveryRow& other) const {
    return key == other.key && recipient == other.recipient && status == other.status && canRetry == other.canRetry;
  }
};

// The delivery details of one multi-send record in the side panel: its
// summary and progress, one row per recipient, retrying the failed ones and
// deleting the record. It follows the record live; a record gone meanwhile
// stays shown as last seen, with nothing left to do.
class MultiSendDetailListModel : public KeyedListModel {
  Q_OBJECT
  Q_PROPERTY(QString recordId READ recordId CONSTANT)
  Q_PROPERTY(QString summary READ summary NOTIFY changed)
  Q_PROPERTY(QString progressLine READ progressLine NOTIFY changed)
  Q_PROPERTY(bool canDelete READ canDelete NOTIFY changed)
  // Empty while there is nothing to retry.
  Q_PROPERTY(QString retryAllText READ retryAllText NOTIFY changed)

 public:
  enum Role {
    SidRole = Qt::UserRole + 1,
    NameRole,
    AvatarRole,      // see avatarMap
    StatusRole,      // the status line
    StatusToneRole,  // "outline", "primary" or "error"
    CanRetryRole,    // bool: the row's "重试" button shows
    StatusIconRole,  // the glyph before the status line on the phone
  };
  Q_ENUM(Role)

  struct Services {
    AppState& state;
    UiHost& ui;
    Clock& clock;
  };
  MultiSendDetailListModel(Services services, AccountPtr account, models::MultiSend record, std::function<void()> close,
                       QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;
  const QList<DeliveryRow>& rows() const { return rows_; }

  QString recordId() const { return record_.id; }
  const models::MultiSend& record() const { return record_; }
  QString summary() const;
  // The record's time, " · " and its progress.
  QString progressLine() const;
  bool canDelete() const;
  QString retryAllText() const;

  Q_INVOKABLE void retryAll();
  Q_INVOKABLE void retry(const QString& sid);
  // Asks first; then deletes the record and closes the details.
  Q_INVOKABLE void deleteRecord() { startDetached(confirmDelete(), QStringLiteral("delete multi-send")); }
  Q_INVOKABLE void close();
  QCoro::Task<void> confirmDelete();

 signals:
  void changed();

 private:
  void refresh();
  // Neither running nor recalled, and still held by the account.
  bool canRetry() const;

  Services services_;
  AccountPtr account_;
  models::MultiSend record_;
  bool held_ = true;
  std::function<void()> close_;
  QList<DeliveryRow> rows_;
  StateSubscription subscription_;  // last: it goes first
};

}  // namespace velaro::app

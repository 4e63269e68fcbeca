#pragma once

#include <QObject>
#include <QPointF>
#include <QString>
#include <QVariantList>

#include "runtime/clock.h"
#include "state/app_state.h"
#include "state/state_subscription.h"
#include "ui/ui_host.h"

// The desktop moments column of one sub-account: its timeline newest first,
// each row a summary (author, time, like and comment counts, two lines of
// text, up to four thumbnails, undelivered keys), with the row menu's hide
// or delete. Shown means seen: the unseen count goes to zero while the
// column is open.
namespace velaro::app {

class MomentsPaneModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString title READ title CONSTANT)
  // Each row: id, name, own, text, time, likes, comments (counts), thumbs
  // (up to four thumbnail byte arrays), extra (media beyond four), unsent
  // (the undelivered line, or empty).
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
  Q_PROPERTY(qint64 unreadNotices READ unreadNotices NOTIFY changed)
  Q_PROPERTY(QString emptyText READ emptyText CONSTANT)

 public:
  MomentsPaneModel(AppState& state, UiHost& ui, Clock& clock, AccountPtr account, QObject* parent = nullptr);

  QString title() const;
  QVariantList rows() const;
  qint64 unreadNotices() const;
  QString emptyText() const;

  // Failures are not shown: the next refresh tries again.
  Q_INVOKABLE void refresh();
  // The row menu at the pointer: "删除", then a confirmation; own moments
  // are deleted for every viewer, others' only hidden here.
  Q_INVOKABLE void openMenu(const QString& id, const QString& author, QPointF at);

 signals:
  void changed();

 private:
  std::optional<models::Moment> momentOf(const QString& id, const QString& author) const;
  QString authorName(const models::Moment& moment) const;

  AppState& state_;
  UiHost& ui_;
  Clock& clock_;
  AccountPtr account_;
  StateSubscription subscription_;
};

}  // namespace velaro::app

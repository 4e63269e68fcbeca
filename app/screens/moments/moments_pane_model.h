#pragma once

#include <QObject>
#include <QPointF>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include "group_info/friend_page_seams.h"
#include "screens/moments/moment_column_list_model.h"
#include "screens/moments/moment_page_services.h"
#include "state/state_subscription.h"

// The desktop moments column of one sub-account: its timeline newest first,
// each row a summary (author, time, like and comment counts, two lines of
// text, up to four thumbnails, undelivered keys), with the row menu's hide
// or delete. Shown means seen: the unseen count goes to zero while the
// column is open.
namespace velaro::app {

class MomentsPaneModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString title READ title NOTIFY changed)
  // Each row: id, author, avatar, name, own, text, time, likes, comments
  // (counts), thumbs (up to four thumbnail data URLs), extra (media beyond
  // four), unsent (the undelivered line, or empty).
  Q_PROPERTY(MomentColumnListModel* rows READ rows CONSTANT)
  Q_PROPERTY(qint64 unreadNotices READ unreadNotices NOTIFY changed)
  // The pill above the rows while notices are unread: the newest unread
  // sender's face and the count's line.
  Q_PROPERTY(QVariantMap pillAvatar READ pillAvatar NOTIFY changed)
  Q_PROPERTY(QString pillText READ pillText NOTIFY changed)
  Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)

 public:
  MomentsPaneModel(MomentPageServices services, UserReporter& reports, AccountPtr account,
                   QObject* parent = nullptr);

  QString title() const;
  MomentColumnListModel* rows() { return &rows_; }
  qint64 unreadNotices() const;
  QVariantMap pillAvatar() const;
  QString pillText() const;
  QString emptyText() const;

  // Failures are not shown: the next refresh tries again.
  Q_INVOKABLE void refresh();
  // The row menu at the pointer: "删除", then a confirmation; own moments
  // are deleted for every viewer, others' only hidden here. Others' moments
  // can be reported too.
  Q_INVOKABLE void openMenu(const QString& id, const QString& author, QPointF at);
  // Opens the moment's pane, afresh when it shows already.
  Q_INVOKABLE void openMoment(const QString& id);
  Q_INVOKABLE void openNotices();
  // The pill: the notices are read from here on.
  Q_INVOKABLE void openUnreadNotices();
  Q_INVOKABLE void openComposer();

 signals:
  void changed();

 private:
  std::optional<models::Moment> momentOf(const QString& id, const QString& author) const;
  void showRows();

  MomentPageServices services_;
  UserReporter& reports_;
  AccountPtr account_;
  MomentColumnListModel rows_;
  StateSubscription subscription_;
};

}  // namespace velaro::app

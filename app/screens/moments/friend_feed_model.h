#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QVariantList>

#include "screens/moments/moment_page_services.h"
#include "state/state_subscription.h"

namespace velaro::app {

// A friend's profile feed on the friend's page: the rows "朋友圈" and "笔记"
// with their counts, or the status while the friend never answered; each
// opens its list in the pane. Once shown it asks the friend for a fresh
// copy (the feed service keeps that to once a minute).
class FriendFeedModel : public QObject {
  Q_OBJECT
  // Each: key, title, value.
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)

 public:
  FriendFeedModel(MomentPageServices services, AccountPtr account, FriendPtr contact,
                  QObject* parent = nullptr);

  QVariantList rows() const;

  Q_INVOKABLE void open(const QString& key);

 signals:
  void changed();

 private:
  MomentPageServices services_;
  AccountPtr account_;
  FriendPtr contact_;
  StateSubscription subscription_;
};

// One list of a friend's feed in the pane, its moments or its notes, with
// the way back to the friend's page. A note opens read only once it is
// downloaded; "打开失败：{p0}" when that fails.
class FriendFeedListModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(bool notes READ notes CONSTANT)
  // Moments: rows as the moments column shows them. Notes: id, title, time.
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
  Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)

 public:
  FriendFeedListModel(MomentPageServices services, AccountPtr account, FriendPtr contact, bool notes,
                      QObject* parent = nullptr);

  QString title() const;
  bool notes() const { return notes_; }
  QVariantList rows() const;
  QString emptyText() const;

  Q_INVOKABLE void back();
  Q_INVOKABLE void openNote(const QString& id);

 signals:
  void changed();

 private:
  MomentPageServices services_;
  AccountPtr account_;
  FriendPtr contact_;
  bool notes_;
  StateSubscription subscription_;

  QCoro::Task<void> openingNote(models::FeedNote note);
};

}  // namespace velaro::app

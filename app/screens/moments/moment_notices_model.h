#pragma once

#include <QObject>
#include <QVariantList>

#include "screens/moments/moment_page_services.h"
#include "state/state_subscription.h"

namespace velaro::app {

// The likes and comments that reached the account, newest first, each with
// a small preview of its moment; opening one shows that moment's pane.
// Shown means read, also for a notice arriving while the list shows.
class MomentNoticesModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
  // Each: avatar, name, like (a like, else a comment), text, time, opens,
  // thumb (data URL or empty), video, media (whether the moment has any),
  // preview (the moment's text when it has no media).
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
  // Whether the list is the page on top; a covered one marks nothing read.
  Q_PROPERTY(bool current READ current WRITE setCurrent NOTIFY changed)

 public:
  MomentNoticesModel(MomentPageServices services, AccountPtr account, QObject* parent = nullptr);

  QString title() const;
  QString emptyText() const;
  QVariantList rows() const;
  bool current() const { return current_; }
  void setCurrent(bool current);

  Q_INVOKABLE void open(int index);

 signals:
  void changed();

 private:
  void markReadAfterShown();

  MomentPageServices services_;
  AccountPtr account_;
  bool marking_ = false;
  bool current_ = true;
  StateSubscription subscription_;
};

}  // namespace velaro::app

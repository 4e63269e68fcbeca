#pragma once

#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QString>
#include <optional>

#include "state/app_state.h"

namespace velaro::app {

// Prepares the report mail about a user, with the reported content when
// there is some; true when the user also chose to block them. `page` is the
// page that asked: once it has closed, the report goes no further (a
// question answered after it closed blocks nobody and mails nothing).
class UserReporter {
 public:
  virtual ~UserReporter() = default;
  virtual QCoro::Task<bool> reportUser(QPointer<const QObject> page, AccountPtr account, QString name,
                                       QString sid, QString message) = 0;
};

// Prepares the report mail about a group, unless the page that asked has
// closed by then.
class GroupReporter {
 public:
  virtual ~GroupReporter() = default;
  virtual QCoro::Task<void> reportGroup(QPointer<const QObject> page, AccountPtr account, GroupPtr group) = 0;
};

// The question before a report is mailed, in each presentation's form.
struct ReportQuestion {
  QString title;
  QString text;
  // The box "同时加入黑名单", ticked when the question opens.
  bool offersBlock = false;
};

class ReportQuestions {
 public:
  virtual ~ReportQuestions() = default;
  // None when not confirmed; else whether the box was ticked (false without one).
  virtual QCoro::Task<std::optional<bool>> ask(ReportQuestion question) = 0;
};

}  // namespace velaro::app

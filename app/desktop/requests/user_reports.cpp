/*
 * Writes one log line for a report and ignores its arguments.
 */
#include "desktop/requests/user_reports.h"

#include <QDebug>

namespace velaro::app {

void NoUserReports::reportUser(AccountPtr, const QString&, const QString&) {
  qInfo() << "no report mail to prepare";
}

}  // namespace velaro::app

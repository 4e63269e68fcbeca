/*
 * Logs one line and finishes; neither the account nor the group is used.
 */
#include "group_info/group_reporter.h"

#include <QDebug>

namespace velaro::app {

QCoro::Task<void> NoGroupReporter::reportGroup(AccountPtr, GroupPtr) {
  qInfo() << "no report screen to open";
  co_return;
}

}  // namespace velaro::app

#pragma once

#include <QObject>
#include <QStringList>

#include "screens/backup/backup_page_services.h"

namespace velaro::app {

// The view model of the backup page that a pane key names, for a sub-account
// of the current identity; null for another key, an account not there (any
// more) or a backup or chat that is gone.
QObject* makeBackupPage(BackupPageServices services, const QStringList& key);

}  // namespace velaro::app

#pragma once

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

#include "screens/backup/backup_create_model.h"
#include "screens/backup/backup_records_model.h"
#include "screens/backup/backup_thread_model.h"

// The backup pages' view models as types of the module (see
// view_model_types.h); QML never makes one.
namespace velaro::app::backup_view_types {

struct BackupCreate {
  Q_GADGET
  QML_FOREIGN(velaro::app::BackupCreateModel)
  QML_NAMED_ELEMENT(BackupCreateModel)
  QML_UNCREATABLE("made by the application root for the page")
};

struct BackupRecords {
  Q_GADGET
  QML_FOREIGN(velaro::app::BackupRecordsModel)
  QML_NAMED_ELEMENT(BackupRecordsModel)
  QML_UNCREATABLE("made by the application root for the page")
};

struct BackupThread {
  Q_GADGET
  QML_FOREIGN(velaro::app::BackupThreadModel)
  QML_NAMED_ELEMENT(BackupThreadModel)
  QML_UNCREATABLE("made by the application root for the page")
};

}  // namespace velaro::app::backup_view_types

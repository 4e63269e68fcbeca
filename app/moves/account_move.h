#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <memory>

#include "models/accounts.h"

// What a device move hands between its steps.
namespace velaro::app {

// An export uploaded by the old device, shown as its move code until the new
// device took the accounts over or the relay dropped the file.
struct MoveTicket {
  QString code;                                         // "ZVQ-MOVE-2:" and the download URL
  std::shared_ptr<models::SubAccount> mover;            // uploads and later deletes the file
  QString transferId;                                   // the relay's id of the file
  std::int64_t expiresAt = 0;                           // Unix seconds
  QList<std::shared_ptr<models::SubAccount>> accounts;  // exported, in order
};

struct AccountImportResult {
  std::int64_t imported = 0;  // sub-accounts added or replaced
  std::int64_t friends = 0;   // of the imported sub-accounts, demo friends left out
  std::int64_t groups = 0;    // of the imported sub-accounts after the merge
  std::int64_t skipped = 0;   // entries whose SID is live on this device
  std::int64_t failed = 0;    // entries whose SID could not be imported or taken over
};

}  // namespace velaro::app

#pragma once

#include <QByteArray>
#include <cstdint>

#include "bindings/secret_bytes.h"
#include "models/accounts.h"
#include "models/json_codec.h"

// The account export: the relay identity of an identity's sub-accounts in one
// JSON document (device keys per SID, each sub-account with its friends,
// requests and keys, avatars, and the MLS state of its active groups), and
// the container that seals it with the master seed. Chat history, call logs,
// backups, broadcasts, multi-sends and link presets stay behind.
namespace velaro::app {

struct AccountExportCounts {
  std::int64_t accounts = 0;
  std::int64_t blocked = 0;
  std::int64_t friends = 0;  // demo friends are not counted
  std::int64_t groups = 0;
};

// A sub-account whose SID has device keys and serves no other device.
bool exportable(const models::SubAccount& account);

// The document of the identity's exportable sub-accounts; `nowMs` is its
// creation time. It holds private keys: wipe it with wipeExportDocument.
models::Json accountExportJson(const models::MasterAccount& identity, std::int64_t nowMs);

// Sealed with the caller's seed; every plain copy made on the way is wiped.
QByteArray sealAccountExport(const SecretBytes& seed, const models::Json& document);
// AccountExportException for a container of another identity, a damaged or
// unknown one, or a document of another version.
models::Json openSealedExport(const SecretBytes& seed, const QByteArray& container);

AccountExportCounts accountExportCounts(const models::Json& document);

// Overwrites every text of the document in place, then empties it.
void wipeExportDocument(models::Json& document);

}  // namespace velaro::app

#pragma once

#include <QHash>
#include <QString>
#include <optional>
#include <vector>

#include "bindings/secret_bytes.h"
#include "models/json_codec.h"
#include "relay_client/group_call_records.h"

// The group calls going on that an account's groups were told of, as the
// account's sealed side file keeps them across restarts: a member whose
// program stopped during a call can join it again once it runs once more.
namespace velaro::app::calls {

struct KeptGroupCall {
  QString gid;
  QString callId;
  bool video = false;
  SecretBytes key;
  QString starter;
  QHash<QString, QString> seats;  // pid to SID, to name the members on joining
  // Our own seat while we held one: a program that stopped without leaving
  // leaves it when it starts again.
  std::optional<GroupCallSeat> ownSeat;
};

models::Json keptGroupCallsJson(const std::vector<KeptGroupCall>& calls);
// Entries that do not read whole are left out.
std::vector<KeptGroupCall> keptGroupCallsFromJson(const models::Json& json);

// A call key or room token: base64url (padding may be missing) of exactly 32 bytes.
std::optional<SecretBytes> key32FromBase64Url(const QString& text);

}  // namespace velaro::app::calls

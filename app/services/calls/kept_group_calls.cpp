/*
 * Turns group calls into JSON and back for storage. Reading is strict about what a call cannot do
 * without and lenient about the rest: a bad gid, call id, key, starter or video flag drops that
 * entry, while bad seats cost just themselves. Keys are stored as base64url text and go through
 * key32FromBase64Url on the way back.
 */
#include "services/calls/kept_group_calls.h"

#include "models/base64url.h"
#include "models/wipe_key.h"

namespace velaro::app::calls {

namespace {

// Checks the type first because get would throw on a number or null; a missing member and a wrong
// type look the same to callers.
std::optional<QString> keptText(const models::Json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return QString::fromStdString(found->get<std::string>());
}

}  // namespace

std::optional<SecretBytes> key32FromBase64Url(const QString& text) {
  std::optional<QByteArray> bytes = models::fromBase64Url(text.toLatin1());
  if (!bytes) return std::nullopt;
  std::optional<SecretBytes> key;
  // Text that decodes to another length, say 31 bytes, leaves key empty. The decoded bytes are
  // wiped in either case.
  if (bytes->size() == 32) key = SecretBytes::copyOf(*bytes);
  models::wipeKey(&*bytes);
  return key;
}

models::Json keptGroupCallsJson(const std::vector<KeptGroupCall>& calls) {
  models::Json list = models::Json::array();
  for (const KeptGroupCall& call : calls) {
    models::Json seats = models::Json::object();
    for (auto seat = call.seats.cbegin(); seat != call.seats.cend(); ++seat) {
      seats[seat.key().toStdString()] = seat.value().toStdString();
    }
    QByteArray key = models::toBase64Url(call.key.view());
    models::Json entry = {{"gid", call.gid.toStdString()},
                          {"call_id", call.callId.toStdString()},
                          {"video", call.video},
                          {"key", key.toStdString()},
                          {"starter", call.starter.toStdString()},
                          {"seats", std::move(seats)}};
    // Wiped after the entry has taken its own copy of the text; any earlier and the stored key
    // would be blank.
    models::wipeKey(&key);
    // Without a seat the member is left out, which reads back as an empty ownSeat.
    if (call.ownSeat) {
      entry["seat"] = {{"pid", call.ownSeat->pid.toStdString()}, {"ptoken", call.ownSeat->ptoken.toStdString()}};
    }
    list.push_back(std::move(entry));
  }
  return {{"calls", std::move(list)}};
}

std::vector<KeptGroupCall> keptGroupCallsFromJson(const models::Json& json) {
  std::vector<KeptGroupCall> calls;
  const auto list = json.find("calls");
  if (list == json.end() || !list->is_array()) return calls;
  for (const models::Json& entry : *list) {
    if (!entry.is_object()) continue;
    const auto gid = keptText(entry, "gid");
    const auto callId = keptText(entry, "call_id");
    const auto keyText = keptText(entry, "key");
    const auto starter = keptText(entry, "starter");
    const auto video = entry.find("video");
    if (!gid || !callId || !keyText || !starter || video == entry.end() || !video->is_boolean()) continue;
    std::optional<SecretBytes> key = key32FromBase64Url(*keyText);
    if (!key) continue;
    KeptGroupCall call{*gid, *callId, video->get<bool>(), std::move(*key), *starter, {}};
    if (const auto seats = entry.find("seats"); seats != entry.end() && seats->is_object()) {
      for (const auto& [pid, sid] : seats->items()) {
        // A sid that is not text is skipped alone; the call and its other seats stay.
        if (sid.is_string()) call.seats.insert(QString::fromStdString(pid), QString::fromStdString(sid.get<std::string>()));
      }
    }
    if (const auto seat = entry.find("seat"); seat != entry.end() && seat->is_object()) {
      const auto pid = keptText(*seat, "pid");
      const auto ptoken = keptText(*seat, "ptoken");
      // A seat needs both pid and ptoken; with one missing the call is kept without it.
      if (pid && ptoken) call.ownSeat = GroupCallSeat{*pid, *ptoken};
    }
    calls.push_back(std::move(call));
  }
  return calls;
}

}  // namespace velaro::app::calls

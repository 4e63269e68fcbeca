/*
 * Writes a key bundle as JSON, reads one back strictly, and picks created times for new keys. The
 * reading helpers share one rule: a field is there with the right type, or BadBundle names it. No
 * signature is checked here, so the fields read are well formed but not yet proven. createdFloor
 * draws a lower limit from a held bundle, and createdFor chooses a time with such a limit in view.
 */
#include "services/messaging/bundle_json.h"

#include <QRandomGenerator>
#include <algorithm>

#include "models/base64url.h"

namespace velaro::app::messaging {

namespace {

std::string b64(QByteArrayView bytes) { return models::toBase64Url(bytes).toStdString(); }

// The reference points into the given object, which must outlive it.
const Json& objectMember(const Json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_object()) throw BadBundle(std::string("bundle without ") + key);
  return *found;
}

std::int64_t integerMember(const Json& object, const char* key) {
  const auto found = object.find(key);
  // A number written as 5.0 parses as a float and is refused too.
  if (found == object.end() || !found->is_number_integer()) {
    throw BadBundle(std::string("bundle field ") + key + " is not an integer");
  }
  return found->get<std::int64_t>();
}

QByteArray bytesMember(const Json& object, const char* key) {
  const auto text = textMember(object, key);
  if (!text) throw BadBundle(std::string("bundle without ") + key);
  auto bytes = models::fromBase64Url(text->toUtf8());
  if (!bytes) throw BadBundle(std::string("bad base64url in bundle field ") + key);
  return std::move(*bytes);
}

}  // namespace

Json bundleJson(const QByteArray& ikPub, const DeviceKeys& keys) {
  Json dk = Json::object();
  dk["dk_pub"] = b64(keys.dk_pub);
  dk["created"] = keys.dk_created;
  dk["sig"] = b64(keys.dk_sig);
  Json ek = Json::object();
  ek["pub"] = b64(keys.ek_pub);
  ek["created"] = keys.ek_created;
  ek["expires"] = keys.ek_expires;
  ek["sig"] = b64(keys.ek_sig);
  Json bundle = Json::object();
  bundle["ik"] = b64(ikPub);
  bundle["dk_cert"] = std::move(dk);
  bundle["ek"] = std::move(ek);
  return bundle;
}

BundleFields readBundle(const Json& bundle) {
  if (!bundle.is_object()) throw BadBundle("bundle is not an object");
  const Json& dk = objectMember(bundle, "dk_cert");
  const Json& ek = objectMember(bundle, "ek");
  BundleFields fields;
  fields.ik = bytesMember(bundle, "ik");
  fields.dkPub = bytesMember(dk, "dk_pub");
  fields.dkCreated = integerMember(dk, "created");
  fields.dkSig = bytesMember(dk, "sig");
  fields.ekPub = bytesMember(ek, "pub");
  fields.ekCreated = integerMember(ek, "created");
  fields.ekExpires = integerMember(ek, "expires");
  fields.ekSig = bytesMember(ek, "sig");
  return fields;
}

std::int64_t createdFloor(const std::optional<Json>& bundle) {
  if (!bundle) return 0;
  const Json& dk = objectMember(*bundle, "dk_cert");
  const Json& ek = objectMember(*bundle, "ek");
  // With both keys created at 100 the floor is 101; with the pre-key at 250 it is 250.
  return std::max(integerMember(dk, "created") + 1, integerMember(ek, "created"));
}

std::int64_t createdFor(std::int64_t now, std::int64_t floor) {
  // The bound is exclusive, so this is 0 to 43200 seconds.
  const auto back = static_cast<std::int64_t>(QRandomGenerator::system()->bounded(43'201));
  // With now 100000 and back 30000 the draw is 70000; a floor of 90000 lifts it to 90000, and one
  // of 120000 is first capped to now, giving 100000.
  return std::max(now - back, std::min(floor, now));
}

}  // namespace velaro::app::messaging

/*
 * Builds the requests for the relay's call rooms and turns the JSON answers into records.
 * Creating, joining and counting carry the scope's token in a header, while pull, ping, ring and
 * leave go through callPost(), which puts the seat won by creating or joining in the body instead.
 * A reply passes checkRelayReply() before its body is parsed, and the helpers at the top throw a
 * JSON type error for a field of the wrong shape.
 */
#include "models/base64url.h"
#include "relay_client/group_call_records.h"
#include "relay_client/path_ids.h"
#include "relay_client/relay_client.h"

namespace velaro::app {
namespace {

using OrderedJson = nlohmann::ordered_json;

// Uses 302, the number nlohmann gives its own wrong type errors, so that a caller can handle both
// alike.
[[noreturn]] void callAnswerTypeError(const std::string& what, const nlohmann::json& at) {
  throw nlohmann::json::type_error::create(302, what, &at);
}

// A required text; missing counts as another type.
QString callAnswerText(const nlohmann::json& object, const char* key) {
  // Tested first because find() on anything but an object just returns end(), which would be
  // reported as a missing key.
  if (!object.is_object()) callAnswerTypeError("the answer is not an object", object);
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) callAnswerTypeError(std::string(key) + " is not a text", object);
  return QString::fromStdString(found->get<std::string>());
}

// Only a missing key gives none; a key that is there with null throws. The caller must have
// checked that object is one, since a list would pass here as lacking the key.
std::optional<QString> callAnswerOptionalText(const nlohmann::json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end()) return std::nullopt;
  if (!found->is_string()) callAnswerTypeError(std::string(key) + " is not a text", object);
  return QString::fromStdString(found->get<std::string>());
}

// The result refers into object, so object has to live as long as the list is used.
const nlohmann::json& callAnswerList(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) callAnswerTypeError("the answer is not an object", object);
  const auto found = object.find(key);
  if (found == object.end() || !found->is_array()) callAnswerTypeError(std::string(key) + " is not a list", object);
  return *found;
}

// Throws a parse error when the body is not JSON, an empty body included.
nlohmann::json callAnswerBody(const RelayReply& reply) { return nlohmann::json::parse(reply.body.toStdString()); }

QString callPath(const CallScope& scope, const QString& callId) {
  return callScopeBase(scope) + QLatin1Char('/') + pathId(callId);
}

OrderedJson trackList(const QList<GroupCallTrack>& tracks) {
  // Started as an array, so that no tracks are sent as [] and not as null.
  OrderedJson list = OrderedJson::array();
  for (const GroupCallTrack& track : tracks) list.push_back(track.toJson());
  return list;
}

OrderedJson textList(const QStringList& texts) {
  OrderedJson list = OrderedJson::array();
  for (const QString& text : texts) list.push_back(text.toStdString());
  return list;
}

}  // namespace

QString callScopeBase(const CallScope& scope) {
  if (const auto* group = std::get_if<GroupScope>(&scope)) {
    return QStringLiteral("/v1/group/") + pathId(group->gid) + QStringLiteral("/call");
  }
  return QStringLiteral("/v1/call");
}

std::pair<QByteArray, QByteArray> callScopeAuth(const CallScope& scope) {
  if (const auto* group = std::get_if<GroupScope>(&scope)) {
    return {QByteArrayLiteral("X-IM-Group-Token"), models::toBase64Url(group->groupToken)};
  }
  // CallScope has just two alternatives, so what is not a group holds a RoomScope here.
  return {QByteArrayLiteral("X-IM-Room-Token"), models::toBase64Url(std::get<RoomScope>(scope).roomToken)};
}

// nlohmann reads a list of pairs that each begin with a text as an object, here with mid before
// name.
OrderedJson GroupCallTrack::toJson() const { return {{"mid", mid.toStdString()}, {"name", name.toStdString()}}; }

// One malformed entry throws for the whole roster, so a caller never gets part of it. An empty
// list is valid and gives no peers. That an entry is an object is checked within callAnswerText().
QList<GroupCallPeer> GroupCallPeer::listFrom(const nlohmann::json& list) {
  if (!list.is_array()) callAnswerTypeError("the roster is not a list", list);
  QList<GroupCallPeer> peers;
  for (const auto& entry : list) {
    GroupCallPeer peer{callAnswerText(entry, "pid"), {}};
    for (const auto& name : callAnswerList(entry, "tracks")) {
      if (!name.is_string()) callAnswerTypeError("a track name is not a text", name);
      peer.tracks.append(QString::fromStdString(name.get<std::string>()));
    }
    peers.append(std::move(peer));
  }
  return peers;
}

// The seat, sdp and roster are all required: if one is missing this throws, and no half filled
// record gets out.
GroupCallJoined GroupCallJoined::fromJson(const nlohmann::json& answer) {
  GroupCallJoined joined;
  joined.seat = {callAnswerText(answer, "pid"), callAnswerText(answer, "ptoken")};
  joined.sdp = callAnswerText(answer, "sdp");
  joined.roster = GroupCallPeer::listFrom(callAnswerList(answer, "roster"));
  return joined;
}

QCoro::Task<GroupCallJoined> RelayClient::createGroupCall(CallScope scope, QString callId, QStringList ring,
                                                          QString sdp, QList<GroupCallTrack> tracks, bool video) {
  // Creating posts to the scope's base path, so the call is named in the body; the other requests
  // name it in the path through callPath().
  const OrderedJson body = {{"call_id", callId.toStdString()},
                            {"media", video ? "video" : "voice"},
                            {"ring", textList(ring)},
                            {"sdp", sdp.toStdString()},
                            {"tracks", trackList(tracks)}};
  auto sent = send("POST", callScopeBase(scope), QByteArray::fromStdString(body.dump()), {callScopeAuth(scope)});
  const RelayReply reply = co_await sent;
  checkRelayReply(reply);
  co_return GroupCallJoined::fromJson(callAnswerBody(reply));
}

QCoro::Task<GroupCallJoined> RelayClient::joinGroupCall(CallScope scope, QString callId, QString sdp,
                                                        QList<GroupCallTrack> tracks) {
  // No call_id, media or ring here: the path names the call, and only creating sends the other
  // two.
  const OrderedJson body = {{"sdp", sdp.toStdString()}, {"tracks", trackList(tracks)}};
  auto sent = send("POST", callPath(scope, callId) + QStringLiteral("/join"), QByteArray::fromStdString(body.dump()),
                   {callScopeAuth(scope)});
  const RelayReply reply = co_await sent;
  checkRelayReply(reply);
  co_return GroupCallJoined::fromJson(callAnswerBody(reply));
}

// The shared way for requests made from a seat: the pid and ptoken in the body stand for the
// caller, and no token header is passed. It returns the checked reply's raw body, which pull and
// ping parse and ring and leave ignore.
QCoro::Task<QByteArray> RelayClient::callPost(QByteArray method, CallScope scope, QString callId, QString verb,
                                              GroupCallSeat seat, nlohmann::ordered_json extra) {
  OrderedJson body = {{"pid", seat.pid.toStdString()}, {"ptoken", seat.ptoken.toStdString()}};
  // A key of extra that is also in the seat would replace it, so extra must not hold pid or
  // ptoken. The callers here pass tracks, sids or an empty object, for which the loop does
  // nothing.
  for (auto& [key, value] : extra.items()) body[key] = value;
  auto sent = send(std::move(method), callPath(scope, callId) + QLatin1Char('/') + verb,
                   QByteArray::fromStdString(body.dump()));
  const RelayReply reply = co_await sent;
  checkRelayReply(reply);
  co_return reply.body;
}

QCoro::Task<GroupCallPull> RelayClient::pullGroupCall(CallScope scope, QString callId, GroupCallSeat seat,
                                                      QList<GroupCallWanted> wanted) {
  OrderedJson list = OrderedJson::array();
  for (const GroupCallWanted& track : wanted) {
    // As list is an array, the braces append one object with pid and name, not two separate
    // entries.
    list.push_back({{"pid", track.pid.toStdString()}, {"name", track.name.toStdString()}});
  }
  OrderedJson extra = {{"tracks", std::move(list)}};
  auto posted = callPost("POST", std::move(scope), std::move(callId), QStringLiteral("pull"), std::move(seat),
                         std::move(extra));
  const nlohmann::json answer = nlohmann::json::parse((co_await posted).toStdString());
  // Needed before the lookup of sdp, which would take a list or a number for an answer without an
  // offer.
  if (!answer.is_object()) callAnswerTypeError("the answer is not an object", answer);
  GroupCallPull pull{callAnswerOptionalText(answer, "sdp"), {}};
  for (const auto& track : callAnswerList(answer, "tracks")) {
    if (!track.is_object()) callAnswerTypeError("a track is not an object", track);
    // A track without a mid stays in the result with none, so the caller can see which one was not
    // forwarded; a missing name or pid fails the whole pull.
    pull.tracks.append({callAnswerOptionalText(track, "mid"), callAnswerText(track, "name"),
                        callAnswerText(track, "pid")});
  }
  co_return pull;
}

// The answer brings the room's roster along, so each ping also gives the caller a fresh list of
// peers.
QCoro::Task<QList<GroupCallPeer>> RelayClient::pingGroupCall(CallScope scope, QString callId, GroupCallSeat seat) {
  auto posted = callPost("POST", std::move(scope), std::move(callId), QStringLiteral("ping"), std::move(seat),
                         OrderedJson::object());
  const nlohmann::json answer = nlohmann::json::parse((co_await posted).toStdString());
  co_return GroupCallPeer::listFrom(callAnswerList(answer, "roster"));
}

QCoro::Task<void> RelayClient::ringGroupCall(CallScope scope, QString callId, GroupCallSeat seat, QStringList sids) {
  OrderedJson extra = {{"sids", textList(sids)}};
  auto posted = callPost("POST", std::move(scope), std::move(callId), QStringLiteral("ring"), std::move(seat),
                         std::move(extra));
  // Awaited for its errors alone: a refused ring throws from here, and the answer's body is
  // dropped.
  co_await posted;
}

QCoro::Task<void> RelayClient::leaveGroupCall(CallScope scope, QString callId, GroupCallSeat seat) {
  auto posted = callPost("POST", std::move(scope), std::move(callId), QStringLiteral("leave"), std::move(seat),
                         OrderedJson::object());
  // A refused leave throws as well, so a caller that is tidying up has to expect it.
  co_await posted;
}

// Asks without a seat, by the group token alone, so someone outside the call can learn its count.
QCoro::Task<std::optional<qint64>> RelayClient::groupCallCount(GroupScope scope, QString callId) {
  // callPath() and callScopeAuth() take the variant, so the group scope is wrapped once for both.
  const CallScope asScope = scope;
  auto sent = send("GET", callPath(asScope, callId), std::nullopt, {callScopeAuth(asScope)});
  const RelayReply reply = co_await sent;
  // Has to come before the general check. None means the relay answered 404, which stays distinct
  // from a count of 0.
  if (reply.status == 404) co_return std::nullopt;
  checkRelayReply(reply);
  const nlohmann::json answer = callAnswerBody(reply);
  if (!answer.is_object()) callAnswerTypeError("the answer is not an object", answer);
  const auto count = answer.find("count");
  // Strict about the type: 2 is accepted, while 2.0 parses as a float and "2" as a text, and both
  // throw.
  if (count == answer.end() || !count->is_number_integer()) callAnswerTypeError("count is not an integer", answer);
  co_return count->get<qint64>();
}

}  // namespace velaro::app

/*
 * Maps the HTTP call routes onto the call service, for calls owned by a group and for calls owned
 * by the holder of a room token. Creating or joining needs a token header and returns a pid and
 * ptoken, which the pull and seat requests then send in their body instead. Each route first takes
 * from one of two rate limits, then works out the owner, and then its handler checks the input and
 * calls the service.
 */
#include "api/routes.h"
#include "auth/identifiers.h"
#include "crypto/hash.h"
#include "encoding/base64url.h"
#include "http/api_error.h"
#include "http/json_input.h"

namespace velaro::relay {
namespace {

namespace in = json_input;

constexpr std::size_t kMaxSdp = 64 * 1024;
constexpr std::size_t kMaxPublished = 4;
constexpr std::size_t kMaxWanted = 64;
constexpr std::size_t kMaxRung = 512;
constexpr std::size_t kMaxMid = 32;
constexpr std::size_t kMaxTrackName = 16;
constexpr std::size_t kMaxPid = 64;
constexpr std::size_t kMaxPtoken = 64;
// 32 bytes are 256 bits, and at 6 bits a character that takes 43 base64url characters without
// padding.
constexpr std::size_t kTokenText = 43;

// The length is tested first, so a header of another size never reaches the decoder. A missing
// header and a malformed one get the same 401.
Bytes call_header_token(const Request& request, const std::string& name) {
  const auto header = request.header(name);
  auto token = header && header->size() == kTokenText ? base64url_decode(*header) : std::nullopt;
  if (!token || token->size() != 32) throw ApiError(401, "unauthorized", name + " is missing or malformed");
  return std::move(*token);
}

// A group call needs the token of the group's current epoch.
CallOwner group_call_owner(RelayContext& ctx, const Request& request, const std::string& gid) {
  if (!is_gid(gid)) throw ApiError(400, "bad_request", "the path does not name a group");
  const Bytes hash = crypto::sha256(call_header_token(request, "x-im-group-token"));
  // The group is looked up apart from the token, so that an unknown group answers 404 and a wrong
  // token 403.
  const auto state = ctx.groups.state(gid);
  if (!state) throw ApiError(404, "not_found", "no such group");
  const auto epoch = ctx.groups.token_epoch(gid, hash);
  // A token may match an epoch that is not the current one, so finding it is not enough: one of
  // epoch 4 is refused once the group is at 5.
  if (!epoch || epoch->epoch != state->epoch) {
    throw ApiError(403, "forbidden", "the group token is not the one of the current epoch");
  }
  return CallOwner{gid, std::nullopt};
}

// No room is looked up here: any well-formed token gives an owner, and its hash is what ties later
// joins to the call created with the same token.
CallOwner room_call_owner(const Request& request) {
  return CallOwner{std::nullopt, crypto::sha256(call_header_token(request, "x-im-room-token"))};
}

// Seat requests carry no token header: the seat's pid and ptoken stand for
// it, so the owner is known only by the path.
CallOwner seat_call_owner(const std::optional<std::string>& gid) { return CallOwner{gid, std::nullopt}; }

// Creates and joins build a media connection each, so they count apart from
// the cheap seat requests.
void take_rate(RateLimiter& limits, const Request& request) {
  // The limit is kept per peer. A value from take means refusal, and it goes out as the time to
  // wait before the next try.
  if (const auto wait = limits.take(request.peer)) {
    throw ApiError(429, "rate_limited", "too many call requests from this address").with_retry_after(*wait);
  }
}

// Returns the reference it was given, so the result is valid only as long as the route's
// parameters are.
const std::string& call_id_param(const std::string& segment) {
  if (!is_uuid(segment)) throw ApiError(400, "bad_request", "the path does not name a call");
  return segment;
}

// One bad entry refuses the whole request, so callers never get part of a list.
std::vector<CallTrack> read_published(const Json& body) {
  std::vector<CallTrack> tracks;
  for (const Json& track : in::array(body, "tracks", kMaxPublished)) {
    if (!track.is_object()) in::refuse("tracks", "must hold objects");
    CallTrack read{in::text(track, "mid", kMaxMid), in::text(track, "name", kMaxTrackName)};
    if (read.name != "audio" && read.name != "video") in::refuse("name", "must be audio or video");
    tracks.push_back(std::move(read));
  }
  return tracks;
}

// Only presence and length are checked here; whether the pair fits a seat of the call is left to
// the call service.
SeatCredentials read_seat(const Json& body) {
  return SeatCredentials{in::text(body, "pid", kMaxPid), in::text(body, "ptoken", kMaxPtoken)};
}

OrderedJson roster_json(const std::vector<RosterEntry>& roster) {
  OrderedJson list = OrderedJson::array();
  for (const RosterEntry& entry : roster) list.push_back({{"pid", entry.pid}, {"tracks", entry.tracks}});
  return list;
}

// Create and join answer alike through this. It hands the client the pid and ptoken that its later
// seat requests must repeat.
Response opened_json(const OpenedSeat& seat) {
  return Response::json(200, {{"pid", seat.pid},
                              {"ptoken", seat.ptoken},
                              {"sdp", seat.answer},
                              {"roster", roster_json(seat.roster)}});
}

Response create_call(RelayContext& ctx, const Request& request, const CallOwner& owner) {
  const Json body = in::parse_object(request.body);
  const std::string& call_id = in::text(body, "call_id", 36);
  if (!is_uuid(call_id)) in::refuse("call_id", "must be a UUID");
  const std::string& media = in::text(body, "media", 8);
  if (media != "video" && media != "voice") in::refuse("media", "must be video or voice");
  for (const Json& sid : in::array(body, "ring", kMaxRung)) {
    if (!sid.is_string() || !is_sid(sid.get_ref<const std::string&>())) in::refuse("ring", "must hold SIDs");
  }
  const std::string& sdp = in::text(body, "sdp", kMaxSdp);
  // The published tracks are read while the arguments are built, so a bad track refuses the
  // request before the service opens anything.
  return opened_json(ctx.calls.create(owner, request.peer, call_id, media == "video", sdp, read_published(body)));
}

Response join_call(RelayContext& ctx, const Request& request, const CallOwner& owner, const std::string& call_id) {
  const Json body = in::parse_object(request.body);
  const std::string& sdp = in::text(body, "sdp", kMaxSdp);
  // The path's id is checked only after the body was parsed, but still before the service is
  // entered.
  return opened_json(ctx.calls.join(owner, request.peer, call_id_param(call_id), sdp, read_published(body)));
}

// The answer has "tracks" in every case, but "sdp" only when the service made an offer and "mid"
// only for a track that has one, so a client must take both as optional.
Response pull_tracks(RelayContext& ctx, const Request& request, const CallOwner& owner, const std::string& call_id) {
  const Json body = in::parse_object(request.body);
  const SeatCredentials seat = read_seat(body);
  std::vector<WantedTrack> wanted;
  for (const Json& track : in::array(body, "tracks", kMaxWanted)) {
    if (!track.is_object()) in::refuse("tracks", "must hold objects");
    wanted.push_back(WantedTrack{in::text(track, "pid", kMaxPid), in::text(track, "name", kMaxTrackName)});
  }
  const Pulled pulled = ctx.calls.pull(owner, call_id_param(call_id), seat, wanted);
  OrderedJson answer = OrderedJson::object();
  if (pulled.offer) answer["sdp"] = *pulled.offer;
  OrderedJson tracks = OrderedJson::array();
  for (const PulledTrack& track : pulled.tracks) {
    OrderedJson entry = {{"pid", track.pid}, {"name", track.name}};
    if (track.mid) entry["mid"] = *track.mid;
    tracks.push_back(std::move(entry));
  }
  answer["tracks"] = std::move(tracks);
  return Response::json(200, answer);
}

// The verb comes from the route registration and not from the client, so the 404 at the end is met
// only when a route is added with a verb this chain does not know. A ping answers with the roster;
// the other verbs return a bare success.
Response seat_verb(RelayContext& ctx, const Request& request, const CallOwner& owner, const std::string& call_id,
                   const std::string& verb) {
  const Json body = in::parse_object(request.body);
  const SeatCredentials seat = read_seat(body);
  const std::string& id = call_id_param(call_id);
  if (verb == "ping") return Response::json(200, {{"roster", roster_json(ctx.calls.ping(owner, id, seat))}});
  if (verb == "leave") {
    ctx.calls.leave(owner, id, seat);
  } else if (verb == "ring") {
    for (const Json& sid : in::array(body, "sids", kMaxRung)) {
      if (!sid.is_string() || !is_sid(sid.get_ref<const std::string&>())) in::refuse("sids", "must hold SIDs");
    }
    ctx.calls.ring(owner, id, seat);
  } else if (verb == "renegotiate") {
    ctx.calls.renegotiate(owner, id, seat, in::text(body, "sdp", kMaxSdp));
  } else {
    throw ApiError(404, "not_found", "no such call request");
  }
  return Response::ok();
}

Response count_call(RelayContext& ctx, const CallOwner& owner, const std::string& call_id) {
  const auto count = ctx.calls.count(owner, call_id_param(call_id));
  // Tests whether there is a count, not its value, so a count of 0 would still be answered with
  // 200.
  if (!count) throw ApiError(404, "not_found", "no such call");
  return Response::json(200, {{"count", *count}});
}

}  // namespace

void add_call_routes(RelayContext& ctx) {
  auto& r = ctx.router;
  // Each route counts against its limit before anything else is read.
  const auto opening = [&ctx](auto route) {
    // The handler copies route but holds ctx by reference, so ctx must outlive the router. A
    // request over the limit throws here, before its token is hashed or its body parsed.
    return [&ctx, route](const Request& q, const PathParams& p) {
      take_rate(ctx.call_open_limits, q);
      return route(q, p);
    };
  };
  // The same wrapping against the other limiter, so frequent pings do not use up a peer's
  // allowance for creating and joining.
  const auto seat = [&ctx](auto route) {
    return [&ctx, route](const Request& q, const PathParams& p) {
      take_rate(ctx.seat_limits, q);
      return route(q, p);
    };
  };
  r.add("POST", "/v1/group/:gid/call",
        opening([&ctx](const auto& q, const auto& p) { return create_call(ctx, q, group_call_owner(ctx, q, p[0])); }));
  r.add("POST", "/v1/group/:gid/call/:cid/join", opening([&ctx](const auto& q, const auto& p) {
          return join_call(ctx, q, group_call_owner(ctx, q, p[0]), p[1]);
        }));
  // Counting is cheap enough for the seat limit, yet it has no seat to show, so it needs the group
  // token like a join.
  r.add("GET", "/v1/group/:gid/call/:cid", seat([&ctx](const auto& q, const auto& p) {
          return count_call(ctx, group_call_owner(ctx, q, p[0]), p[1]);
        }));
  r.add("POST", "/v1/group/:gid/call/:cid/pull",
        seat([&ctx](const auto& q, const auto& p) { return pull_tracks(ctx, q, seat_call_owner(p[0]), p[1]); }));
  // Without a group in the path the call id moves from p[1] to p[0], so the indexes differ between
  // the two families of routes.
  r.add("POST", "/v1/call/:cid/pull", seat([&ctx](const auto& q, const auto& p) {
          return pull_tracks(ctx, q, seat_call_owner(std::nullopt), p[0]);
        }));
  // The lambdas copy the verb pointer, which stays valid after the loop because string literals
  // last for the whole program.
  for (const char* verb : {"ping", "leave", "ring"}) {
    r.add("POST", std::string("/v1/group/:gid/call/:cid/") + verb, seat([&ctx, verb](const auto& q, const auto& p) {
            return seat_verb(ctx, q, seat_call_owner(p[0]), p[1], verb);
          }));
    r.add("POST", std::string("/v1/call/:cid/") + verb, seat([&ctx, verb](const auto& q, const auto& p) {
            return seat_verb(ctx, q, seat_call_owner(std::nullopt), p[0], verb);
          }));
  }
  // Registered apart from the loop above because it answers to PUT and not POST.
  r.add("PUT", "/v1/group/:gid/call/:cid/renegotiate", seat([&ctx](const auto& q, const auto& p) {
          return seat_verb(ctx, q, seat_call_owner(p[0]), p[1], "renegotiate");
        }));
  r.add("PUT", "/v1/call/:cid/renegotiate", seat([&ctx](const auto& q, const auto& p) {
          return seat_verb(ctx, q, seat_call_owner(std::nullopt), p[0], "renegotiate");
        }));
  r.add("POST", "/v1/call",
        opening([&ctx](const auto& q, const auto&) { return create_call(ctx, q, room_call_owner(q)); }));
  r.add("POST", "/v1/call/:cid/join", opening([&ctx](const auto& q, const auto& p) {
          return join_call(ctx, q, room_call_owner(q), p[0]);
        }));
}

}  // namespace velaro::relay

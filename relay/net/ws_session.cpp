/*
 * Drives one WebSocket connection. After the upgrade it sends a nonce, then a read loop hands each
 * text frame to a handler, and all frames leave through one outbox with a single write in flight.
 * Logins and group subscriptions fill subs_ and groups_; a notice of waiting items marks a SID or
 * group dirty, and pump reads the stores from a cursor and queues what it finds. These members
 * have no locks, so calls from outside must enter through on_strand. closed_ stops new output, and
 * finish gives the hub registrations back.
 */
#include "net/ws_session.h"

#include <algorithm>
#include <iostream>

#include "auth/identifiers.h"
#include "auth/signatures.h"
#include "crypto/hash.h"
#include "crypto/random.h"
#include "encoding/base64url.h"
#include "http/api_error.h"
#include "http/json_input.h"
#include "services/blob_layout.h"

namespace velaro::relay {
namespace {

namespace in = json_input;

// Beast applies this limit to the closing handshake too, so a peer that never answers a close
// cannot hold the session open.
constexpr auto kWsHandshakeTime = std::chrono::seconds(15);
// The client pings every 30 s; a connection silent for four of them is gone.
constexpr auto kWsIdleTime = std::chrono::seconds(120);
// Items read for one SID or group in one pump; a full batch means that more may wait.
constexpr int kBatch = 100;
// A threshold for starting a pump, not a cap on the outbox: with 255 frames queued, three dirty
// SIDs with full batches still add 300.
constexpr std::size_t kHighWater = 256;
// WebSocket leaves the codes from 4000 to 4999 to applications.
constexpr std::uint16_t kCloseLoginTimeout = 4408;
constexpr std::uint16_t kCloseRateLimited = 4429;

// 24 bytes divide evenly into groups of three, so the text is 32 characters and needs no padding.
std::string new_nonce() { return base64url_encode(crypto::random_bytes(24)); }

}  // namespace

// ws_ is declared before login_deadline_, so its executor exists when the timer is built, and the
// timer completes on the socket's strand.
WsSession::WsSession(TlsSocket stream, RelayContext& ctx, ConnectionSlot slot)
    : ws_(std::move(stream)), ctx_(ctx), slot_(std::move(slot)), login_deadline_(ws_.get_executor()) {}

// closed_ is tested when the work runs, not when it is posted, because the session may close in
// between; the work is then dropped.
template <typename Work>
void WsSession::on_strand(Work work) {
  asio::post(ws_.get_executor(), [self = shared_from_this(), work = std::move(work)]() mutable {
    if (!self->closed_) work(*self);
  });
}

void WsSession::run(http::request<http::empty_body> upgrade) {
  websocket::stream_base::timeout timeouts{};
  timeouts.handshake_timeout = kWsHandshakeTime;
  timeouts.idle_timeout = kWsIdleTime;
  // Beast sends no pings of its own, so only traffic from the peer restarts the idle time.
  timeouts.keep_alive_pings = false;
  ws_.set_option(timeouts);
  // A longer message fails the read, which ends the session through on_read instead of being
  // answered with an error frame.
  ws_.read_message_max(limits::kSocketFrame);
  ws_.set_option(websocket::stream_base::decorator(
      [](websocket::response_type& response) { response.set(http::field::server, "sorvani-relay"); }));
  auto request = std::make_shared<http::request<http::empty_body>>(std::move(upgrade));
  ws_.async_accept(*request, [self = shared_from_this(), request](beast::error_code ec) { self->on_accept(ec); });
}

void WsSession::on_accept(beast::error_code ec) {
  if (ec) return finish();
  if (ctx_.faults_enabled()) {
    if (auto code = ctx_.faults.take_close_code()) {
      // Set before the close starts, so that send refuses frames from here on.
      closed_ = true;
      ws_.async_close(websocket::close_reason(static_cast<std::uint16_t>(*code)),
                      [self = shared_from_this()](beast::error_code) { self->finish(); });
      return;
    }
  }
  // Must be set before reading starts: login checks every signature against it for the life of the
  // connection.
  nonce_ = new_nonce();
  start_login_deadline();
  send_challenge(nonce_);
  if (ctx_.faults_enabled()) {
    const std::string code = ctx_.faults.socket().connection_error;
    if (!code.empty()) send_error(code, "refused by fault injection");
  }
  read();
}

// A connection that logs nothing in holds a slot others could use.
void WsSession::start_login_deadline() {
  login_deadline_.expires_after(std::chrono::milliseconds(ctx_.settings.login_deadline_ms));
  login_deadline_.async_wait([self = shared_from_this()](beast::error_code ec) {
    // A cancelled wait ends with an error, but one that had already expired when cancel came does
    // not; hence the second look at logged_in_.
    if (!ec && !self->logged_in_) self->close_with(kCloseLoginTimeout);
  });
}

// The flag is never taken back: a connection whose SIDs are all replaced later does not come under
// the deadline again.
void WsSession::note_logged_in() {
  if (logged_in_) return;
  logged_in_ = true;
  login_deadline_.cancel();
}

// take answers true when the address is over its limit. The charge is per frame, so an auth with
// 100 entries costs the same as one sub_add.
bool WsSession::within_login_rate() {
  if (!ctx_.login_limits.take(slot_.address())) return true;
  close_with(kCloseRateLimited);
  return false;
}

// The first code wins. closed_ keeps new frames out while those already queued are written; the
// write handler then starts the close once the outbox is empty.
void WsSession::close_with(std::uint16_t code) {
  if (closed_) return;
  closed_ = true;
  close_code_ = code;
  if (!writing_) start_close();
}

// Needs close_code_ to be set and no write under way.
void WsSession::start_close() {
  ws_.async_close(websocket::close_reason(*close_code_), [self = shared_from_this()](beast::error_code) {
    self->finish();
  });
}

// The wait for the next message holds only its first byte: a whole-message
// read sets up its buffer before any of the message has come, and an idle
// socket would keep that buffer while it waits.
void WsSession::read() {
  ws_.async_read_some(asio::buffer(&first_byte_, 1), [self = shared_from_this()](beast::error_code ec, std::size_t n) {
    if (ec) return self->on_read(ec);
    // The byte goes to the front of buffer_, so the rest of the message is appended behind it. An
    // empty message gives n = 0 and copies nothing.
    self->buffer_.commit(asio::buffer_copy(self->buffer_.prepare(n), asio::buffer(&self->first_byte_, n)));
    // A message of one byte or none is complete already; another async_read would wait for the
    // next message and join the two.
    if (self->ws_.is_message_done()) return self->on_read({});
    self->ws_.async_read(self->buffer_, [self](beast::error_code read_ec, std::size_t) { self->on_read(read_ec); });
  });
}

void WsSession::on_read(beast::error_code ec) {
  if (ec) return finish();
  if (ws_.got_text()) {
    // Copied out so that the read buffer can be given back before the frame is handled.
    const std::string text = beast::buffers_to_string(buffer_.data());
    buffer_.clear();
    buffer_.shrink_to_fit();
    try {
      // A refused or failing frame costs the client only that frame: the exception becomes an
      // error frame and reading goes on.
      handle_text(text);
    } catch (const ApiError& error) {
      send_error(error.code(), error.what());
    } catch (const std::exception& error) {
      std::cerr << "sorvani-relay: socket frame failed: " << error.what() << "\n";
      send_error("internal", "the relay failed to handle the frame");
    }
  } else {
    // Binary messages are dropped without an answer.
    buffer_.clear();
    buffer_.shrink_to_fit();
  }
  // The next read starts only after the frame is handled, so frames take effect one at a time and
  // in the order they came.
  read();
}

void WsSession::finish() {
  login_deadline_.cancel();
  // Both the failing read and the end of a close come here. closed_ alone does not show that the
  // work is done, since close_with sets it while the hub still holds the registrations; the empty
  // sets do.
  if (closed_ && subs_.empty() && groups_.empty()) return;
  closed_ = true;
  for (const auto& sid : subs_) ctx_.hub.release_sid(sid, this);
  for (const auto& [gid, sub] : groups_) ctx_.hub.leave_group(gid, this);
  subs_.clear();
  groups_.clear();
}

void WsSession::handle_text(const std::string& text) {
  const Json frame = in::parse_object(text);
  const std::string& type = in::text(frame, "type", 32);
  if (type == "ping") {
    send({{"type", "pong"}, {"server_ts", ctx_.clock.now()}});
  } else if (type == "auth") {
    on_auth(frame);
  } else if (type == "sub_add") {
    on_sub_add(frame);
  } else if (type == "ack") {
    on_ack(frame);
  } else if (type == "group_sub") {
    on_group_sub(frame);
  } else if (type == "group_unsub") {
    on_group_unsub(frame);
  } else if (type == "group_token") {
    on_group_token(frame);
  } else {
    throw ApiError(400, "bad_request", "unknown frame type");
  }
}

// sid is filled before the checks so that a refusal can name it; if it stays empty, answer_logins
// leaves the entry out of its answer. Nothing is registered until the signature has passed.
std::optional<std::string> WsSession::login(const Json& entry, std::string& sid) {
  if (!entry.is_object() || !entry.contains("sid") || !entry["sid"].is_string()) return "bad_request";
  sid = entry["sid"].get<std::string>();
  if (!is_sid(sid)) {
    if (sid.size() > 64) sid.clear();  // too long to echo back
    return "bad_request";
  }
  if (ctx_.faults_enabled()) {
    if (auto code = ctx_.faults.take_sub_failure()) return code;
  }
  const auto bundle = ctx_.bundles.get(sid);
  if (!bundle) return "not_found";
  const auto ts = entry.find("ts");
  const auto sig = entry.find("sig");
  if (ts == entry.end() || !ts->is_number_integer() || sig == entry.end() || !sig->is_string()) {
    return "unauthorized";
  }
  const auto time = ts->get<std::int64_t>();
  // 64 bytes take 86 characters of unpadded base64url; longer text is refused without being
  // decoded.
  const auto signature = sig->get_ref<const std::string&>().size() <= 86
                             ? base64url_decode(sig->get_ref<const std::string&>())
                             : std::nullopt;
  const std::int64_t now = ctx_.clock.now();
  // Both ends of the window count: with a clock_window of 300 and now at 1000, times from 700 to
  // 1300 pass.
  if (!signature || time < now - ctx_.settings.clock_window || time > now + ctx_.settings.clock_window ||
      !ws_auth_valid(sid, nonce_, time, *signature, bundle->dk_pub)) {
    return "unauthorized";
  }
  // Only a SID not being delivered now starts from cursor 0. Logging in again with one that is
  // keeps its cursor, so items already sent are not repeated.
  if (subs_.insert(sid).second) {
    inbox_cursor_[sid] = 0;
    dirty_sids_.insert(sid);
  }
  proven_.insert(sid);
  // Claimed before answer_logins pumps, so an item stored in the meantime is either read by that
  // pump or announced through inbox_waiting.
  ctx_.hub.claim_sid(sid, shared_from_this());
  return std::nullopt;
}

void WsSession::answer_logins(const Json& entries) {
  OrderedJson accepted = OrderedJson::array();
  OrderedJson failed = OrderedJson::array();
  std::set<std::string> done;
  for (const Json& entry : entries) {
    std::string sid;
    const auto refusal = login(entry, sid);
    // A repeated SID is answered once, with the outcome of its first entry.
    if (sid.empty() || !done.insert(sid).second) continue;
    if (refusal) {
      failed.push_back({{"sid", sid}, {"code", *refusal}});
    } else {
      accepted.push_back({{"sid", sid}});
    }
  }
  // Queued before the pump, so the client learns which SIDs are live before their first msg
  // arrives.
  send({{"type", "ready"}, {"subs", accepted}, {"failed", failed}});
  if (!subs_.empty()) note_logged_in();
  pump();
}

void WsSession::on_auth(const Json& frame) {
  if (auth_seen_) throw ApiError(400, "bad_request", "auth was already sent on this connection");
  // Set even if every entry is then refused; further attempts have to come as sub_add.
  auth_seen_ = true;
  if (!within_login_rate()) return;
  answer_logins(in::array(frame, "subs", limits::kAuthEntries));
  // The second nonce is not stored, so later logins are still checked against the first.
  if (ctx_.faults_enabled() && ctx_.faults.take_second_challenge()) send_challenge(new_nonce());
}

void WsSession::on_sub_add(const Json& frame) {
  if (!auth_seen_) throw ApiError(400, "bad_request", "sub_add before auth");
  if (!within_login_rate()) return;
  // The frame is itself the login entry, with sid, ts and sig at its top level, and is answered by
  // a ready frame as well.
  answer_logins(Json::array({frame}));
}

void WsSession::on_ack(const Json& frame) {
  const std::string& sid = in::text(frame, "sid", 64);
  if (!proven_.contains(sid)) throw ApiError(400, "bad_request", "ack for a SID this connection did not log in");
  std::vector<std::string> ids;
  for (const Json& id : in::array(frame, "ids", limits::kAckIds)) {
    if (!id.is_string() || id.get_ref<const std::string&>().size() > 64) in::refuse("ids", "must be item ids");
    ids.push_back(id.get<std::string>());
  }
  // One call after the loop, so an exception over a single id leaves the inbox as it was.
  ctx_.inbox.remove(sid, ids);
}

void WsSession::on_group_sub(const Json& frame) {
  const std::string& gid = in::text(frame, "gid", 64);
  // A refusal also ends a subscription the connection already had for this group, so after the
  // error neither side counts on it.
  const auto refuse = [&](const std::string& code, const std::string& message) {
    if (groups_.erase(gid) > 0) ctx_.hub.leave_group(gid, this);
    send_error(code, message, "gid", gid);
  };
  if (!is_gid(gid)) return refuse("bad_request", "gid is not a group id");
  const auto token = frame.contains("token") && frame["token"].is_string() && frame["token"].size() <= 64
                         ? base64url_decode(frame["token"].get<std::string>())
                         : std::nullopt;
  const auto since = frame.find("since");
  if (!token || token->size() != 32 || since == frame.end() || !since->is_number_integer() ||
      since->get<std::int64_t>() < 0) {
    return refuse("bad_request", "group_sub needs token and since");
  }
  // Only a new group counts against the limit: with 5000 held, renewing one of them still passes.
  if (!groups_.contains(gid) && groups_.size() >= limits::kGroupsPerSocket) {
    return refuse("bad_request", "too many groups on one connection");
  }
  const auto state = ctx_.groups.state(gid);
  if (!state) return refuse("not_found", "no such group");
  const auto token_epoch = ctx_.groups.token_epoch(gid, crypto::sha256(*token));
  if (!token_epoch) return refuse("unauthorized", "the token is not one of this group");

  const auto from = since->get<std::int64_t>();
  // since is the last seq the client has. With oldest_seq 50, since 49 needs only 50 onwards and
  // passes, while 48 would need the missing 49. Zero is exempt and starts at whatever is left.
  if (from > 0 && from < state->oldest_seq - 1) {
    if (groups_.erase(gid) > 0) ctx_.hub.leave_group(gid, this);
    send({{"type", "cursor_expired"}, {"gid", gid}});
    return;
  }
  // Replaces an earlier subscription whole, so the cursor goes back or forward to the client's
  // since.
  groups_[gid] = GroupSub{token_epoch->epoch, token_epoch->end_seq, from};
  // Joined before the pump below reads the items, so that one added in between is not missed.
  ctx_.hub.join_group(gid, shared_from_this());
  note_logged_in();
  send({{"type", "group_ready"},
        {"gid", gid},
        {"last_seq", state->last_seq},
        {"oldest_seq", state->oldest_seq},
        {"epoch", state->epoch}});
  dirty_gids_.insert(gid);
  pump();
}

void WsSession::on_group_unsub(const Json& frame) {
  const std::string& gid = in::text(frame, "gid", 64);
  // An unknown group is ignored. A mark left in dirty_gids_ does no harm, as pump_group finds no
  // subscription for it.
  if (groups_.erase(gid) > 0) ctx_.hub.leave_group(gid, this);
}

void WsSession::on_group_token(const Json& frame) {
  const std::string& gid = in::text(frame, "gid", 64);
  auto sub = groups_.find(gid);
  if (sub == groups_.end()) return send_error("bad_request", "this group is not subscribed", "gid", gid);
  const auto token = frame.contains("token") && frame["token"].is_string() && frame["token"].size() <= 64
                         ? base64url_decode(frame["token"].get<std::string>())
                         : std::nullopt;
  const auto token_epoch = token && token->size() == 32 ? ctx_.groups.token_epoch(gid, crypto::sha256(*token))
                                                        : std::nullopt;
  // Unlike in on_group_sub, a refused token leaves the present subscription as it is.
  if (!token_epoch) return send_error("revoked", "the new token is not one of this group", "gid", gid);
  // The token can only move forward: while epoch 5 is held, one for epoch 4 changes nothing. The
  // cursor stays, and a later end_seq may free items held back so far, hence the pump.
  if (token_epoch->epoch >= sub->second.epoch) {
    sub->second.epoch = token_epoch->epoch;
    sub->second.end_seq = token_epoch->end_seq;
    dirty_gids_.insert(gid);
    pump();
  }
}

void WsSession::inbox_waiting(const std::string& sid) {
  on_strand([sid](WsSession& self) {
    // The SID may have been replaced between the post and this run.
    if (!self.subs_.contains(sid)) return;
    self.dirty_sids_.insert(sid);
    self.pump();
  });
}

void WsSession::sid_replaced(const std::string& sid) {
  on_strand([sid](WsSession& self) {
    // proven_ keeps the SID, so items sent before the change can still be acknowledged.
    if (self.subs_.erase(sid) == 0) return;
    self.inbox_cursor_.erase(sid);
    self.dirty_sids_.erase(sid);
    self.send_error("replaced", "another login took this SID, or its keys changed", "sid", sid);
  });
}

void WsSession::group_waiting(const std::string& gid) {
  on_strand([gid](WsSession& self) {
    if (!self.groups_.contains(gid)) return;
    self.dirty_gids_.insert(gid);
    self.pump();
  });
}

void WsSession::group_removed(const std::string& gid) {
  on_strand([gid](WsSession& self) {
    if (self.groups_.erase(gid) == 0) return;
    self.dirty_gids_.erase(gid);
    self.send({{"type", "group_gone"}, {"gid", gid}});
  });
}

// Sends what waits for the dirty SIDs and groups, a batch each, while the
// outbox is short; write_next comes back here once it has drained.
void WsSession::pump() {
  if (closed_ || outbox_.size() >= kHighWater) return;
  // Taken out before the loop because pump_inbox marks a SID dirty again after a full batch; such
  // marks wait for the next pump. A moved-from set has no promised content, so it is cleared.
  const std::set<std::string> sids = std::move(dirty_sids_);
  dirty_sids_.clear();
  for (const auto& sid : sids) pump_inbox(sid);
  const std::set<std::string> gids = std::move(dirty_gids_);
  dirty_gids_.clear();
  for (const auto& gid : gids) pump_group(gid);
}

void WsSession::pump_inbox(const std::string& sid) {
  auto cursor = inbox_cursor_.find(sid);
  if (cursor == inbox_cursor_.end()) return;
  auto items = ctx_.inbox.after(sid, cursor->second, kBatch);
  if (items.empty()) return;
  // 250 waiting items go out as 100, 100 and 50 over three pumps; exactly 100 cost one more,
  // empty, query.
  if (items.size() == static_cast<std::size_t>(kBatch)) dirty_sids_.insert(sid);
  // Read before the reversal below, while the last item is still the furthest one. The cursor
  // marks what was queued, not what was acknowledged.
  cursor->second = items.back().seq;

  SocketFaults faults;
  if (ctx_.faults_enabled()) faults = ctx_.faults.socket();
  if (faults.reverse_msgs) std::reverse(items.begin(), items.end());
  for (const auto& item : items) {
    const Envelope& e = item.envelope;
    OrderedJson frame = {{"type", "msg"}, {"to", sid},       {"id", e.id},       {"ts", e.ts},
                         {"key_id", e.key_id}, {"eph", e.eph}, {"nonce", e.nonce}, {"ct", e.ct}};
    if (e.push) frame["push"] = *e.push;
    send(frame);
    if (faults.duplicate_msgs) send(frame);
  }
}

OrderedJson WsSession::group_frame(const std::string& gid, const GroupItem& item) {
  OrderedJson frame = {{"type", "group_msg"}, {"gid", gid}, {"seq", item.seq}, {"epoch", item.epoch},
                       {"kind", item.kind}};
  if (item.payload.data) {
    frame["data"] = *item.payload.data;
    return frame;
  }
  frame["data_ref"] = {{"url", item.payload.ref_url}, {"ct_sha256", item.payload.ref_sha256}};
  if (item.kind == "app") {
    const auto id = blob_layout::id_of_download_url(ctx_, item.payload.ref_url);
    const auto record = id ? ctx_.blobs.get(*id) : std::nullopt;
    // Set only when the URL leads to a blob id whose record is missing or no longer available; a
    // URL that gives no id is left unmarked.
    if (id && (!record || !blob_layout::available(*record, ctx_.clock.now()))) frame["gone"] = true;
  }
  return frame;
}

void WsSession::pump_group(const std::string& gid) {
  auto sub = groups_.find(gid);
  if (sub == groups_.end()) return;
  GroupSub& state = sub->second;
  auto items = ctx_.groups.items(gid, state.cursor, state.end_seq, kBatch);
  // Counted before the items past end_seq are removed, so a full batch is followed up even if few
  // of its items remain.
  if (items.size() == static_cast<std::size_t>(kBatch)) dirty_gids_.insert(gid);
  // A commit may have closed the token's epoch since; it is set together
  // with the commit, so reading it after the items sees every closing commit.
  if (!state.end_seq) state.end_seq = ctx_.groups.end_seq(gid, state.epoch);
  // With items 11 to 15 and end_seq 13, items 14 and 15 are dropped and the cursor stops at 13.
  if (state.end_seq) std::erase_if(items, [&](const GroupItem& item) { return item.seq > *state.end_seq; });
  if (items.empty()) return;
  state.cursor = items.back().seq;

  SocketFaults faults;
  if (ctx_.faults_enabled()) faults = ctx_.faults.socket();
  if (faults.reverse_group) std::reverse(items.begin(), items.end());
  for (const auto& item : items) {
    // The cursor has already passed a skipped item, so the client sees a lasting gap.
    if (!faults.skip_group_seqs.contains(item.seq)) send(group_frame(gid, item));
  }
}

void WsSession::send_challenge(const std::string& nonce) {
  send({{"type", "challenge"}, {"nonce", nonce}, {"server_ts", ctx_.clock.now()}});
}

void WsSession::send_error(const std::string& code, const std::string& message, const char* scope_key,
                           const std::string& scope) {
  OrderedJson frame = {{"type", "error"}, {"code", code}};
  if (scope_key != nullptr) frame[scope_key] = scope;
  frame["message"] = message;
  send(frame);
}

void WsSession::send(const OrderedJson& frame) {
  if (closed_) return;
  if (ctx_.faults_enabled() && ctx_.faults.socket().silent) return;
  outbox_.push_back(frame.dump());
  if (!writing_) write_next();
}

// Needs a frame in the outbox. The write refers to the front string in place, so it is removed
// only on completion; frames added meanwhile do not move it.
void WsSession::write_next() {
  writing_ = true;
  ws_.text(true);
  ws_.async_write(asio::buffer(outbox_.front()), [self = shared_from_this()](beast::error_code ec, std::size_t) {
    self->outbox_.pop_front();
    // What was queued is dropped; finish is left to the read loop or the close handler.
    if (ec) {
      self->writing_ = false;
      self->outbox_.clear();
      return;
    }
    if (!self->outbox_.empty()) return self->write_next();
    self->writing_ = false;
    if (self->close_code_) return self->start_close();
    if (!self->dirty_sids_.empty() || !self->dirty_gids_.empty()) self->pump();
  });
}

}  // namespace velaro::relay

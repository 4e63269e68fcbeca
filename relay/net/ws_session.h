#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "http/message.h"
#include "hub/hub.h"
#include "limits/connection_slot.h"
#include "net/beast.h"
#include "relay_context.h"

namespace velaro::relay {

// One socket at /v1/ws: the challenge, SID logins, inbox delivery and
// acknowledgement, and group queue subscriptions. All of its state lives on
// its strand; the hub reaches it only through posted calls.
class WsSession : public SocketPeer, public std::enable_shared_from_this<WsSession> {
 public:
  WsSession(TlsSocket stream, RelayContext& ctx, ConnectionSlot slot);
  void run(http::request<http::empty_body> upgrade);

  void inbox_waiting(const std::string& sid) override;
  void sid_replaced(const std::string& sid) override;
  void group_waiting(const std::string& gid) override;
  void group_removed(const std::string& gid) override;

 private:
  struct GroupSub {
    std::int64_t epoch = 0;               // the epoch of the token the subscription holds
    std::optional<std::int64_t> end_seq;  // last item that token may read
    std::int64_t cursor = 0;              // last seq sent
  };

  void on_accept(beast::error_code ec);
  void start_login_deadline();
  // Closes with the code once what is being written has gone out.
  void close_with(std::uint16_t code);
  void start_close();
  // False (and the socket closing) when the address logs in too often.
  bool within_login_rate();
  void note_logged_in();
  void read();
  void on_read(beast::error_code ec);
  void finish();

  void handle_text(const std::string& text);
  void on_auth(const Json& frame);
  void on_sub_add(const Json& frame);
  void on_ack(const Json& frame);
  void on_group_sub(const Json& frame);
  void on_group_unsub(const Json& frame);
  void on_group_token(const Json& frame);

  // The refusal code of one login entry, or nothing when it is accepted.
  std::optional<std::string> login(const Json& entry, std::string& sid);
  void answer_logins(const Json& entries);

  void pump();
  void pump_inbox(const std::string& sid);
  void pump_group(const std::string& gid);
  OrderedJson group_frame(const std::string& gid, const GroupItem& item);

  void send(const OrderedJson& frame);
  void send_challenge(const std::string& nonce);
  void send_error(const std::string& code, const std::string& message, const char* scope_key = nullptr,
                  const std::string& scope = std::string());
  void write_next();

  template <typename Work>
  void on_strand(Work work);

  websocket::stream<TlsSocket> ws_;
  RelayContext& ctx_;
  ConnectionSlot slot_;
  // Empty between frames: an idle socket keeps no read buffer.
  beast::flat_buffer buffer_;
  char first_byte_ = 0;  // where the wait for the next message reads into
  // A list, not a deque: an empty deque holds a block of its own.
  std::list<std::string> outbox_;
  bool writing_ = false;
  bool closed_ = false;
  std::optional<std::uint16_t> close_code_;
  asio::steady_timer login_deadline_;
  bool logged_in_ = false;  // a SID accepted or a group subscribed

  std::string nonce_;
  bool auth_seen_ = false;
  std::set<std::string> subs_;    // SIDs delivered to this connection now
  std::set<std::string> proven_;  // SIDs this connection ever logged in; they may acknowledge
  std::map<std::string, std::int64_t> inbox_cursor_;
  std::map<std::string, GroupSub> groups_;
  std::set<std::string> dirty_sids_;
  std::set<std::string> dirty_gids_;
};

}  // namespace velaro::relay

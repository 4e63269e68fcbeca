/*
 * Changes one part of an already built message: its reply, notice, burn, pin or sender name.
 * rewrite_message decodes the bytes, hands the message to a callback and encodes the result, so a
 * setter can run inside that callback. The setters that write options make their checks first and
 * only then create the options record, so a refused call leaves the message unchanged.
 */
#include "messaging/decorators.h"

#include <utility>

#include "account/unicode_text.h"
#include "base/error.h"
#include "messaging/bounds.h"
#include "messaging/characters.h"

namespace velaro::messaging {
namespace {

bool is_chat_content(const pb::Message& m) { return m.text || m.media || m.sealed; }

pb::Options& options_of(pb::Message& m) {
  if (!m.opt) m.opt.emplace();
  return *m.opt;
}

void require_chat_content(const pb::Message& m, const char* refusal) {
  if (!is_chat_content(m)) throw Error(refusal);
}

void require_id(std::string_view id, const char* refusal) {
  if (!is_valid_id(id)) throw Error(refusal);
}

// Subtracts the smaller from the larger, because an unsigned difference below zero would wrap.
std::uint32_t distance(std::uint32_t a, std::uint32_t b) { return a > b ? a - b : b - a; }

}  // namespace

Bytes rewrite_message(ByteView inner, const std::function<void(pb::Message&)>& change) {
  auto message = decode_message_pb(inner);
  if (!message) throw err_message_format();
  change(*message);
  return encode_message_pb(*message);
}

// 20 is 10 away from both 10 and 30 and becomes 10; 0 becomes 5 and 4000 becomes 300.
std::uint32_t snap_burn_ttl(std::uint32_t seconds) {
  constexpr std::uint32_t kBurnTimes[] = {5, 10, 30, 60, 300};
  std::uint32_t nearest = kBurnTimes[0];
  for (const std::uint32_t t : kBurnTimes)
    if (distance(seconds, t) < distance(seconds, nearest)) nearest = t;  // ascending: ties keep the smaller
  return nearest;
}

void set_reply(pb::Message& message, std::string reply_to) {
  require_chat_content(message, "只有文字、媒体和带 PIN 码的消息可以回复别的消息");
  require_id(reply_to, "回复的消息 id 不对");
  options_of(message).reply_to = std::move(reply_to);
}

void set_notice(pb::Message& message, std::string notice_id) {
  require_chat_content(message, "只有文字、媒体和带 PIN 码的消息可以作为通知发送");
  require_id(notice_id, "通知 id 不对");
  options_of(message).notice_id = std::move(notice_id);
}

void set_burn(pb::Message& message, std::uint32_t ttl_s) {
  require_chat_content(message, "只有文字和媒体消息可以阅后即焚");
  pb::Options& opt = options_of(message);
  opt.burn = pb::Burn{.ttl_s = snap_burn_ttl(ttl_s)};
  opt.no_forward = true;
}

void set_pin(pb::Message& message) {
  if (!message.text && !message.media) throw Error("只有文字和媒体消息可以置顶发送");
  if (message.opt && message.opt->burn) throw Error("阅后即焚消息不能置顶");
  options_of(message).pin = true;
}

void set_sender_name(pb::Message& message, std::string_view name) {
  // Trimmed before the cut, so leading white space does not use up the limit.
  message.sender_name = std::string(first_chars(account::trim_white_space(name), kMaxSenderNameChars));
}

}  // namespace velaro::messaging

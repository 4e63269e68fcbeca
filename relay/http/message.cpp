/*
 * Looks up headers and query parameters of a request and builds JSON answers.
 */
#include "http/message.h"

#include "http/api_error.h"

namespace velaro::relay {

std::optional<std::string> Request::header(const std::string& lower_name) const {
  auto [first, last] = headers.equal_range(lower_name);
  if (first == last) return std::nullopt;
  if (std::next(first) != last) throw ApiError(400, "bad_request", "header " + lower_name + " repeated");
  return first->second;
}

// The first match wins, and its value is returned without percent-decoding. For "a=1&b", "a" gives
// "1", "b" an empty string and "c" nothing.
std::optional<std::string> Request::query_param(const std::string& name) const {
  std::string_view rest = query;
  while (!rest.empty()) {
    const auto amp = rest.find('&');
    // Without a further "&", amp is npos and the pair is all that remains.
    const std::string_view pair = rest.substr(0, amp);
    const auto eq = pair.find('=');
    if (pair.substr(0, eq) == name) {
      return eq == std::string_view::npos ? std::string() : std::string(pair.substr(eq + 1));
    }
    if (amp == std::string_view::npos) break;
    rest.remove_prefix(amp + 1);
  }
  return std::nullopt;
}

Response Response::json(int status, const OrderedJson& value) {
  Response out;
  out.status = status;
  out.body = value.dump();
  return out;
}

}  // namespace velaro::relay

/*
 * Answers offers without carrying media: an offer's text goes in and a description refusing each
 * of its media lines comes out, with no state kept between calls.
 */
#include "calls/no_media_forwarder.h"

#include <sstream>

#include "http/api_error.h"

namespace velaro::relay {

std::string refusing_answer(const std::string& offer) {
  if (!offer.starts_with("v=0")) throw ApiError(400, "bad_request", "sdp is not a session description");
  std::string answer = "v=0\r\no=- 0 0 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\n";
  std::istringstream lines(offer);
  std::string line;
  bool in_media = false;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with("m=")) {
      // "m=<media> <port> <proto> <formats>": the answer keeps media, proto and the first format.
      std::istringstream fields(line.substr(2));
      std::string media, port, proto, format;
      fields >> media >> port >> proto >> format;
      // Port 0 refuses the line: "m=audio 9 UDP/TLS/RTP/SAVPF 111 0" becomes "m=audio 0
      // UDP/TLS/RTP/SAVPF 111".
      answer += "m=" + media + " 0 " + proto + " " + format + "\r\nc=IN IP4 0.0.0.0\r\na=inactive\r\n";
      // From here on a mid can be copied, and it lands under the media line it names.
      in_media = true;
    } else if (in_media && line.starts_with("a=mid:")) {
      answer += line + "\r\n";
    }
  }
  return answer;
}

std::string NoMediaForwarder::open_seat(const SeatRef&, const std::string& offer) { return refusing_answer(offer); }

Forwarded NoMediaForwarder::forward(const SeatRef&, const std::vector<PublishedTrack>& tracks) {
  // One empty entry per asked track, since mids are matched to tracks by position.
  return Forwarded{std::nullopt, std::vector<std::optional<std::string>>(tracks.size())};
}

}  // namespace velaro::relay

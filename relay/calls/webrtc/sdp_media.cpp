/*
 * Picks out the few SDP lines the forwarder needs and looks things up in them. The lookups by mid,
 * payload type and SSRC each parse the whole text again through media_lines, so they share no
 * state and see media lines in description order. with_one_fingerprint works on the raw text
 * instead and rewrites it line by line.
 */
#include "calls/webrtc/sdp_media.h"

#include <algorithm>
#include <sstream>

namespace velaro::relay::webrtc {
namespace {

struct MediaLine {
  std::string media;
  // In the line's own order, so the front is its first numeric format; empty when none is a
  // number.
  std::vector<int> formats;
  std::string mid;
  std::vector<std::string> rtpmaps;  // "96 VP8/90000"
  std::vector<std::string> ssrcs;    // "a=ssrc:..." lines
};

std::vector<MediaLine> media_lines(const std::string& sdp) {
  std::vector<MediaLine> lines;
  std::istringstream text(sdp);
  std::string line;
  while (std::getline(text, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with("m=")) {
      // "m=<media> <port> <proto> <format>..."
      std::istringstream fields(line.substr(2));
      MediaLine media;
      std::string port, proto, format;
      fields >> media.media >> port >> proto;
      while (fields >> format) {
        // Data channel lines list a name such as "webrtc-datachannel"; stoi throws on it and it is
        // left out.
        try {
          media.formats.push_back(std::stoi(format));
        } catch (const std::exception&) {
        }
      }
      lines.push_back(std::move(media));
    } else if (lines.empty()) {
      // Attributes before the first media line belong to the session and have no entry to go to.
      continue;
    } else if (line.starts_with("a=mid:")) {
      lines.back().mid = line.substr(6);
    } else if (line.starts_with("a=ssrc:")) {
      lines.back().ssrcs.push_back(line);
    } else if (line.starts_with("a=rtpmap:")) {
      lines.back().rtpmaps.push_back(line.substr(9));
    }
  }
  return lines;
}

}  // namespace

std::optional<MediaCodec> media_codec(const std::string& sdp, const std::string& mid) {
  for (const MediaLine& line : media_lines(sdp)) {
    if (line.mid != mid || line.formats.empty()) continue;
    // The trailing space keeps payload 9 from matching "96 VP8/90000".
    const std::string prefix = std::to_string(line.formats.front()) + " ";
    for (const std::string& rtpmap : line.rtpmaps) {
      if (!rtpmap.starts_with(prefix)) continue;
      // "<encoding>/<clock rate>[/<params>]"
      std::istringstream parts(rtpmap.substr(prefix.size()));
      // "111 opus/48000/2" gives encoding OPUS, rate 48000 and params "2".
      MediaCodec codec{line.media, line.formats.front(), {}, 0, {}};
      std::string rate;
      std::getline(parts, codec.encoding, '/');
      std::getline(parts, rate, '/');
      std::getline(parts, codec.params);
      try {
        codec.clock_rate = std::stoi(rate);
      } catch (const std::exception&) {
        return std::nullopt;
      }
      // SDP encoding names are case-insensitive, so they are brought to one spelling.
      for (char& letter : codec.encoding) letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
      return codec;
    }
  }
  return std::nullopt;
}

std::set<int> payload_types(const std::string& sdp) {
  std::set<int> taken;
  for (const MediaLine& line : media_lines(sdp)) taken.insert(line.formats.begin(), line.formats.end());
  return taken;
}

std::optional<std::string> mid_of_payload(const std::string& sdp, int payload) {
  std::optional<std::string> found;
  for (const MediaLine& line : media_lines(sdp)) {
    if (std::find(line.formats.begin(), line.formats.end(), payload) == line.formats.end()) continue;
    // With 96 listed on two video lines the payload type cannot tell them apart; the seat
    // connection then falls back to the pad's transceiver.
    if (found) return std::nullopt;
    found = line.mid;
  }
  return found;
}

std::optional<std::string> mid_of_ssrc(const std::string& sdp, std::uint32_t ssrc) {
  // The closing space makes the whole number match, so 123 does not find the line of 1234.
  const std::string announced = "a=ssrc:" + std::to_string(ssrc) + " ";
  for (const MediaLine& line : media_lines(sdp)) {
    for (const std::string& attribute : line.ssrcs) {
      if (attribute.starts_with(announced)) return line.mid;
    }
  }
  return std::nullopt;
}

std::string with_one_fingerprint(const std::string& sdp) {
  std::string result;
  std::optional<std::string> first;
  std::istringstream text(sdp);
  std::string line;
  while (std::getline(text, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with("a=fingerprint:")) {
      // A session-level fingerprint counts as the first when it stands before the media lines.
      if (!first) first = line;
      line = *first;
    }
    result += line + "\r\n";
  }
  return result;
}

}  // namespace velaro::relay::webrtc

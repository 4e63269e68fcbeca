#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

// What the forwarder reads from the session descriptions the seats send:
// which codec a media line carries and which payload types are taken.
namespace velaro::relay::webrtc {

struct MediaCodec {
  std::string media;     // "audio" or "video"
  int payload = 0;       // the line's first format
  std::string encoding;  // "OPUS", "VP8"
  int clock_rate = 0;
  std::string params;    // "2" for stereo Opus; empty when the rtpmap has none
};

// The first codec of the media line with that mid; none without such a line
// or without an rtpmap for its first format.
std::optional<MediaCodec> media_codec(const std::string& sdp, const std::string& mid);

// Every payload type that any media line of the description lists.
std::set<int> payload_types(const std::string& sdp);

// The mid of the one media line that lists this payload type; none when no
// line or several lines list it.
std::optional<std::string> mid_of_payload(const std::string& sdp, int payload);

// The mid of the media line that announces this SSRC; none without one.
std::optional<std::string> mid_of_ssrc(const std::string& sdp, std::uint32_t ssrc);

// The description with every fingerprint line made the first one's. The
// lines of a bundle share the first line's transport, but webrtcbin gives
// lines added later a certificate of their own, and refuses descriptions
// whose lines name different ones.
std::string with_one_fingerprint(const std::string& sdp);

}  // namespace velaro::relay::webrtc

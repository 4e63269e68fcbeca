#pragma once

// "sorvanivp8pay": RTP packets of VP8 frames (RFC 7741) that never reads
// the frame itself. GStreamer's rtpvp8pay parses the first partition, which
// an encrypted frame no longer has in the clear.
namespace velaro::app::calls {

void registerVp8FramePayloader();

}  // namespace velaro::app::calls

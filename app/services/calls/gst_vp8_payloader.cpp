/*
 * Provides a GStreamer element that cuts a VP8 frame into RTP packets by size alone. The RTP base
 * class calls the set_caps hook when the input format is known and the handle_buffer hook for the
 * frames that follow. The picture id kept in the element ties the packets of one frame together.
 * Registration must come after GStreamer is initialised and before a pipeline asks for the element
 * by name.
 */
#include "services/calls/gst_vp8_payloader.h"

#include <gst/gst.h>
#include <gst/rtp/rtp.h>

#include <algorithm>
#include <cstring>

namespace velaro::app::calls {

namespace {

// The parent must stay the first member, since GObject treats a pointer to the element as a
// pointer to its base. GObject zero-fills instances, so the picture id starts at 0.
struct SorvaniVp8Pay {
  GstRTPBasePayload parent;
  guint16 pictureId;
};

struct SorvaniVp8PayClass {
  GstRTPBasePayloadClass parent;
};

// Payload descriptor: X, S on a frame's first packet; I; a 15-bit picture id.
constexpr guint kVp8DescriptorSize = 4;

GType sorvaniVp8PayType();

GstStaticPadTemplate sorvaniVp8PaySink =
    GST_STATIC_PAD_TEMPLATE("sink", GST_PAD_SINK, GST_PAD_ALWAYS, GST_STATIC_CAPS("video/x-vp8"));
GstStaticPadTemplate sorvaniVp8PaySrc = GST_STATIC_PAD_TEMPLATE(
    "src", GST_PAD_SRC, GST_PAD_ALWAYS,
    GST_STATIC_CAPS("application/x-rtp, media=(string)video, clock-rate=(int)90000, encoding-name=(string)VP8"));

gboolean sorvaniVp8PaySetCaps(GstRTPBasePayload* payload, GstCaps*) {
  gst_rtp_base_payload_set_options(payload, "video", TRUE, "VP8", 90000);
  return gst_rtp_base_payload_set_outcaps(payload, nullptr);
}

// Owns the frame it is given, so both ways out release it.
GstFlowReturn sorvaniVp8PayFrame(GstRTPBasePayload* payload, GstBuffer* frame) {
  auto* self = reinterpret_cast<SorvaniVp8Pay*>(payload);
  GstMapInfo map;
  if (!gst_buffer_map(frame, &map, GST_MAP_READ)) {
    gst_buffer_unref(frame);
    return GST_FLOW_ERROR;
  }
  // With an MTU of 1400, the 12-byte RTP header and the descriptor leave 1384 bytes, so a
  // 3000-byte frame becomes packets of 1384, 1384 and 232.
  const guint room = gst_rtp_buffer_calc_payload_len(GST_RTP_BASE_PAYLOAD_MTU(payload), 0, 0) - kVp8DescriptorSize;
  GstBufferList* packets = gst_buffer_list_new();
  gsize offset = 0;
  // The body runs at least once, so an empty frame still yields one packet holding just the
  // descriptor.
  do {
    const gsize size = std::min<gsize>(room, map.size - offset);
    GstBuffer* packet = gst_rtp_base_payload_allocate_output_buffer(payload, size + kVp8DescriptorSize, 0, 0);
    GstRTPBuffer rtp = GST_RTP_BUFFER_INIT;
    gst_rtp_buffer_map(packet, GST_MAP_WRITE, &rtp);
    auto* bytes = static_cast<guint8*>(gst_rtp_buffer_get_payload(&rtp));
    bytes[0] = offset == 0 ? 0x90 : 0x80;
    bytes[1] = 0x80;
    // The top bit announces the two-byte form of the id: 300 is 0x12c and goes out as 0x81, 0x2c.
    bytes[2] = static_cast<guint8>(0x80 | (self->pictureId >> 8));
    bytes[3] = static_cast<guint8>(self->pictureId & 0xff);
    std::memcpy(bytes + kVp8DescriptorSize, map.data + offset, size);
    // The marker bit tells the receiver that the frame is complete.
    gst_rtp_buffer_set_marker(&rtp, offset + size == map.size);
    gst_rtp_buffer_unmap(&rtp);
    GST_BUFFER_PTS(packet) = GST_BUFFER_PTS(frame);
    gst_buffer_list_add(packets, packet);
    offset += size;
  } while (offset < map.size);
  // Steps once per frame, not per packet, and wraps from 32767 to 0 to stay within 15 bits.
  self->pictureId = static_cast<guint16>((self->pictureId + 1) & 0x7fff);
  gst_buffer_unmap(frame, &map);
  gst_buffer_unref(frame);
  return gst_rtp_base_payload_push_list(payload, packets);
}

void sorvaniVp8PayClassInit(gpointer klass, gpointer) {
  GstElementClass* element = GST_ELEMENT_CLASS(klass);
  gst_element_class_add_static_pad_template(element, &sorvaniVp8PaySink);
  gst_element_class_add_static_pad_template(element, &sorvaniVp8PaySrc);
  gst_element_class_set_static_metadata(element, "VP8 frame payloader", "Codec/Payloader/Network/RTP",
                                        "Packetises VP8 frames without parsing them", "Sorvani Chat");
  auto* base = reinterpret_cast<GstRTPBasePayloadClass*>(klass);
  base->set_caps = sorvaniVp8PaySetCaps;
  base->handle_buffer = sorvaniVp8PayFrame;
}

GType sorvaniVp8PayType() {
  // The static local registers the type on the first call and returns the same one afterwards;
  // GObject refuses a second type of the same name.
  static const GType type = g_type_register_static_simple(
      GST_TYPE_RTP_BASE_PAYLOAD, "SorvaniVp8Pay", sizeof(SorvaniVp8PayClass), sorvaniVp8PayClassInit,
      sizeof(SorvaniVp8Pay), nullptr, GTypeFlags{});
  return type;
}

}  // namespace

void registerVp8FramePayloader() { gst_element_register(nullptr, "sorvanivp8pay", GST_RANK_NONE, sorvaniVp8PayType()); }

}  // namespace velaro::app::calls

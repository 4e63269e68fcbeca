#pragma once

#include <memory>
#include <string>

typedef struct _GstElement GstElement;
typedef struct _GstStructure GstStructure;
typedef struct _GstWebRTCSessionDescription GstWebRTCSessionDescription;

// The few GStreamer steps the forwarder repeats: starting the library,
// making elements, and webrtcbin's promises waited on by the caller's thread
// (never one of GStreamer's own).
namespace velaro::relay::webrtc {

// Throws an ApiError 503 when GStreamer or one of the elements is missing.
void start_gstreamer();
GstElement* make_element(const char* factory, const std::string& name = {});

struct StructureFree {
  void operator()(GstStructure* structure) const;
};
using Reply = std::unique_ptr<GstStructure, StructureFree>;

struct DescriptionFree {
  void operator()(GstWebRTCSessionDescription* description) const;
};
using Description = std::unique_ptr<GstWebRTCSessionDescription, DescriptionFree>;

// An offer or answer from its text; an ApiError 400 when it does not parse.
Description description_from_text(bool offer, const std::string& sdp);
std::string description_text(const GstWebRTCSessionDescription& description);

// set-remote-description or set-local-description, waited for; an ApiError
// 400 naming the step when webrtcbin refuses the description.
void set_description(GstElement* webrtc, const char* signal, const GstWebRTCSessionDescription& description);
// create-offer or create-answer, waited for.
Description create_description(GstElement* webrtc, bool offer);

}  // namespace velaro::relay::webrtc

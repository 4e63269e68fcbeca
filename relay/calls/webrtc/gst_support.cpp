/*
 * Wraps GStreamer's start, element making and webrtcbin's promise-based signals as blocking calls
 * that report failure as an ApiError: 503 when the library or an element cannot be had, 400 when a
 * description or a negotiation step fails. SDP text becomes an owned description that
 * set_description hands to webrtcbin; create_description gets one back, and description_text turns
 * it into text again. Both signal helpers go through wait_reply, which settles errors and
 * ownership in one place.
 */
#include "calls/webrtc/gst_support.h"

#define GST_USE_UNSTABLE_API
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>
#include <openssl/crypto.h>

#include <functional>

#include "http/api_error.h"

namespace velaro::relay::webrtc {
namespace {

// OpenSSL frees its state at exit, while GStreamer's streaming threads, whose
// DTLS elements made per-thread state, may still run; one that ends after it
// loses that state. Asked before anything starts OpenSSL, so that it leaves
// its state to the end of the process instead.
[[maybe_unused]] const bool kOpenSslLeftToExit = OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;

[[noreturn]] void media_unavailable(const std::string& what) {
  throw ApiError(503, "media_unavailable", "the relay cannot carry media: " + what);
}

// Waits for the promise that `send` hands to webrtcbin; the reply is copied
// out, owned by the caller, and checked for webrtcbin's error.
Reply wait_reply(const char* step, const std::function<void(GstPromise*)>& send) {
  GstPromise* promise = gst_promise_new();
  send(promise);
  const GstPromiseResult result = gst_promise_wait(promise);
  const GstStructure* answer = result == GST_PROMISE_RESULT_REPLIED ? gst_promise_get_reply(promise) : nullptr;
  // The promise owns its reply, so the copy has to be made before the unref below. A promise can
  // also be answered with no structure at all, which leaves the reply empty without being an
  // error.
  Reply reply(answer ? gst_structure_copy(answer) : nullptr);
  gst_promise_unref(promise);
  GError* error = nullptr;
  if (reply && gst_structure_has_field(reply.get(), "error")) {
    gst_structure_get(reply.get(), "error", G_TYPE_ERROR, &error, nullptr);
  }
  if (error) {
    const std::string text = std::string(step) + ": " + error->message;
    g_error_free(error);
    throw ApiError(400, "bad_request", text);
  }
  // An interrupted or expired promise ends the wait too, and must not pass for a successful empty
  // reply.
  if (result != GST_PROMISE_RESULT_REPLIED) throw ApiError(400, "bad_request", std::string(step) + " gave no answer");
  return reply;
}

}  // namespace

void StructureFree::operator()(GstStructure* structure) const { gst_structure_free(structure); }

void DescriptionFree::operator()(GstWebRTCSessionDescription* description) const {
  gst_webrtc_session_description_free(description);
}

void start_gstreamer() {
  // Initialised once even when several threads call; a failed start is remembered, so later calls
  // throw as well.
  static const bool started = gst_init_check(nullptr, nullptr, nullptr);
  if (!started) media_unavailable("GStreamer does not start");
}

GstElement* make_element(const char* factory, const std::string& name) {
  // A null name lets GStreamer generate a unique one.
  GstElement* element = gst_element_factory_make(factory, name.empty() ? nullptr : name.c_str());
  if (!element) media_unavailable(std::string("no GStreamer element ") + factory);
  return element;
}

Description description_from_text(bool offer, const std::string& sdp) {
  if (!sdp.starts_with("v=0")) throw ApiError(400, "bad_request", "sdp is not a session description");
  GstSDPMessage* message = nullptr;
  gst_sdp_message_new(&message);
  if (gst_sdp_message_parse_buffer(reinterpret_cast<const guint8*>(sdp.data()), static_cast<guint>(sdp.size()),
                                   message) != GST_SDP_OK ||
      gst_sdp_message_medias_len(message) == 0) {
    gst_sdp_message_free(message);
    throw ApiError(400, "bad_request", "sdp has no media line");
  }
  // The new description takes over the message, so it is freed here only on the refusal path
  // above.
  return Description(
      gst_webrtc_session_description_new(offer ? GST_WEBRTC_SDP_TYPE_OFFER : GST_WEBRTC_SDP_TYPE_ANSWER, message));
}

std::string description_text(const GstWebRTCSessionDescription& description) {
  gchar* text = gst_sdp_message_as_text(description.sdp);
  std::string sdp(text);
  g_free(text);
  return sdp;
}

void set_description(GstElement* webrtc, const char* signal, const GstWebRTCSessionDescription& description) {
  // The lambda's references stay valid because wait_reply does not return before the promise is
  // settled.
  wait_reply(signal, [&](GstPromise* promise) { g_signal_emit_by_name(webrtc, signal, &description, promise); });
}

Description create_description(GstElement* webrtc, bool offer) {
  const char* signal = offer ? "create-offer" : "create-answer";
  const Reply reply =
      wait_reply(signal, [&](GstPromise* promise) { g_signal_emit_by_name(webrtc, signal, nullptr, promise); });
  GstWebRTCSessionDescription* description = nullptr;
  if (reply) {
    // The getter hands out a copy, so the description outlives the reply and belongs to the
    // caller.
    gst_structure_get(reply.get(), offer ? "offer" : "answer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &description,
                      nullptr);
  }
  if (!description) throw ApiError(400, "bad_request", std::string(signal) + " made no description");
  return Description(description);
}

}  // namespace velaro::relay::webrtc

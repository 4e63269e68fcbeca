#pragma once

#include <qcoro/qcorotask.h>

#include <QJsonObject>
#include <QString>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>

#include "services/calls/call_types.h"
#include "services/calls/frame_cryptor.h"
#include "services/calls/rtc_backend.h"

typedef struct _GstElement GstElement;
typedef struct _GstPad GstPad;
typedef struct _GstPadProbeInfo GstPadProbeInfo;
typedef struct _GstPromise GstPromise;
typedef struct _GstStructure GstStructure;
typedef struct _GstWebRTCSessionDescription GstWebRTCSessionDescription;

// The pieces of GStreamer's webrtcbin that both call medias build on:
// awaiting its promises on the main thread, descriptions, the capture
// constraints, and the encode and decode chains with the frame cryptor
// between codec and RTP.
namespace velaro::app::calls {

class VideoFrameSlot;

struct WebRtcDescriptionFree {
  void operator()(GstWebRTCSessionDescription* description) const;
};
using WebRtcDescription = std::unique_ptr<GstWebRTCSessionDescription, WebRtcDescriptionFree>;

void postToMainThread(std::function<void()> work);

// One reply of webrtcbin, awaited on the main thread.
struct WebRtcReply {
  GstStructure* reply = nullptr;
  ~WebRtcReply();
};

class WebRtcPromise {
 public:
  explicit WebRtcPromise(std::function<void(GstPromise*)> send)
      : send_(std::move(send)), result_(std::make_shared<WebRtcReply>()) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> waiting);
  std::shared_ptr<WebRtcReply> await_resume() const { return result_; }

 private:
  std::function<void(GstPromise*)> send_;
  std::shared_ptr<WebRtcReply> result_;
};

// Throws a state error naming the step when the reply carries an error.
void failOnWebRtcError(const WebRtcReply& reply, const char* step);
WebRtcDescription webRtcDescription(int sdpType, const QString& sdp);
// The description a reply carries, owned; throws when it has none.
WebRtcDescription webRtcReplyDescription(const WebRtcReply& reply, const char* field);
QString webRtcSdpText(const GstWebRTCSessionDescription& description);
// webrtcbin's current local description, or the given one when it has none.
QString webRtcLocalSdp(GstElement* webrtc, const WebRtcDescription& created);

// set-remote-description, create-offer/-answer and set-local-description.
QCoro::Task<void> setWebRtcRemote(GstElement* webrtc, int sdpType, QString sdp);
// The same with the description's candidates added once it is in: webrtcbin
// checks the candidates of a description before it knows the credentials
// that go with them, and gives those checks up.
QCoro::Task<void> setWebRtcRemoteThenCandidates(GstElement* webrtc, int sdpType, QString sdp);
QCoro::Task<WebRtcDescription> createWebRtcLocal(GstElement* webrtc, const char* signal, const char* step,
                                                 const char* field);
QCoro::Task<void> setWebRtcLocal(GstElement* webrtc, const WebRtcDescription& description);

// "turn://user:credential@host:port" as webrtcbin takes it.
QString webRtcTurnUri(QString url, const IceServer& server);
bool isTurnUrl(const QString& url);

std::optional<MediaState> mediaStateOf(int connectionState);

QJsonObject microphoneConstraints();
QJsonObject cameraConstraints();

// The microphone as a call opens it: its stream, or none with the reason
// when the machine has none that starts (the call then listens). Any other
// failure to capture fails with "无法使用麦克风". Logged under the prefix
// ("call", "gcall").
struct CallMicrophone {
  RtcStream stream;
  std::optional<CaptureProblem> problem;
};
QCoro::Task<CallMicrophone> openCallMicrophone(RtcBackend& backend, const char* logPrefix);

// A capture that ends mid-call (its device failed or stopped) leaves the
// call going: the microphone counts as one that does not open, the camera
// as none. Why the call has no microphone, given why it had none at first.
std::optional<CaptureProblem> callMicrophoneProblem(const RtcStream& microphone,
                                                    std::optional<CaptureProblem> atOpening);
bool cameraCapturing(const RtcStream& camera);
// Runs the work on the main thread once a track of the stream ends by
// itself, as long as the stream lives.
void watchCaptureEnds(const RtcStream& stream, const std::function<void()>& onMainThread);

// The frame through the cryptor in a buffer probe; none drops it.
int transformWebRtcFrame(GstPadProbeInfo* info, const std::shared_ptr<FrameCryptor>& cryptor);

// encoder ! payloader ! capsfilter ! a new sink pad of webrtcbin, from feed,
// which is in the pipeline already; the elements follow the pipeline's
// state. Gives the encoder, whose "src" carries whole encoded frames.
GstElement* linkWebRtcEncoder(GstElement* pipeline, GstElement* webrtc, GstElement* feed, bool video);

// The caps of a receive-only line for the peer's sound or picture.
inline constexpr const char* kReceivedAudioCaps =
    "application/x-rtp,media=audio,encoding-name=OPUS,payload=111,clock-rate=48000";
inline constexpr const char* kReceivedVideoCaps =
    "application/x-rtp,media=video,encoding-name=VP8,payload=96,clock-rate=90000";
// A line that receives only, for what this side does not send.
void addReceiveOnlyLine(GstElement* webrtc, const char* caps);

// Asks the encoder for a key frame now.
void forceWebRtcKeyFrame(GstElement* encoder);

// camera ! tee ! queue ! (encoder), and tee ! queue ! the own picture's
// sink, in the pipeline. Gives the queue before the encoder.
GstElement* splitWebRtcPreview(GstElement* pipeline, GstElement* camera, std::shared_ptr<VideoFrameSlot> own);

// depayloader ! decoder ! convert ! output for one of webrtcbin's source
// pads, made and linked but not started, so that probes go in first.
struct WebRtcDecodeChain {
  GstElement* depayloader = nullptr;  // "src": whole encoded frames
  GstElement* decoder = nullptr;      // "src": decoded frames
  GstElement* convert = nullptr;
  GstElement* output = nullptr;
};
// "audio" or "video", from the pad's caps.
QString webRtcPadKind(GstPad* pad);
WebRtcDecodeChain makeWebRtcDecodeChain(GstElement* pipeline, bool video, GstElement* output);
// Starts the chain and feeds it from the pad.
void startWebRtcDecodeChain(const WebRtcDecodeChain& chain, GstPad* pad);

}  // namespace velaro::app::calls

#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <coroutine>
#include <memory>
#include <optional>

#include "runtime/clock.h"
#include "runtime/pending.h"
#include "services/calls/call_media.h"
#include "services/calls/frame_cryptor.h"
#include "services/calls/relay_sdp.h"
#include "services/calls/rtc_backend.h"
#include "services/calls/webrtc_peer.h"

typedef struct _GstElement GstElement;

// The 1:1 call's media on GStreamer's webrtcbin: Opus and VP8 through TURN
// relays only, one complete offer and answer, every frame encrypted per
// direction between encoder and packetiser. Main thread only; GStreamer's
// threads reach it through posted calls.
namespace velaro::app::calls {

struct WebRtcCallMediaSettings {
  std::shared_ptr<RtcBackend> backend;
  qint64 gatherTimeoutMs = 5000;  // longest wait for relay candidates
  qint64 relayGraceMs = 800;  // after the first relay candidate
  qint64 statsIntervalMs = 1000;
  qint64 peerVideoTimeoutMs = 2000;  // without new decoded frames: video stopped
};

class WebRtcCallMedia final : public CallMedia {
 public:
  WebRtcCallMedia(Clock& clock, WebRtcCallMediaSettings settings);
  ~WebRtcCallMedia() override;
  WebRtcCallMedia(const WebRtcCallMedia&) = delete;
  WebRtcCallMedia& operator=(const WebRtcCallMedia&) = delete;

  QCoro::Task<QString> createOffer(QList<IceServer> servers, bool video) override;
  QCoro::Task<QString> acceptOffer(QList<IceServer> servers, QString offerSdp, bool video) override;
  QCoro::Task<void> applyAnswer(QString answerSdp) override;
  QCoro::Task<void> enableEncryption(bool outgoing, const FrameKeys& keys) override;
  void setMuted(bool muted) override;
  void setSpeaker(bool on) override;
  void setCamera(bool on) override;
  void switchCamera() override;
  bool hasCameraTrack() const override { return cameraCapturing(camera_); }
  std::optional<CaptureProblem> microphoneProblem() const override {
    return callMicrophoneProblem(mic_, microphone_);
  }
  void showVideo(QVideoSink* peer, QVideoSink* own) override;
  void listen(CallMediaEvents events) override { events_ = std::move(events); }
  QCoro::Task<void> close() override;

  // The peer's video frames decoded so far.
  std::uint64_t decodedPeerFrames() const;
  // The peer's audio frames decoded so far.
  std::uint64_t decodedPeerAudioFrames() const;

  // Reached from GStreamer's threads through calls posted to the main thread.
  struct Shared;
  void onCandidateFromFacility(int section, const QString& candidate);
  void onGatheringCompleteFromFacility();
  void onConnectionStateFromFacility(int state);
  void onTrackFromFacility(const QString& kind);
  void onCaptureEndedFromFacility();

 private:
  struct Gathering;

  template <class T>
  QCoro::Task<T> guard(QCoro::Task<T> step);
  QCoro::Task<QString> offerSteps(QList<IceServer> servers, bool video);
  QCoro::Task<QString> answerSteps(QList<IceServer> servers, QString offerSdp, bool video);
  QCoro::Task<void> applySteps(QString answerSdp);
  QCoro::Task<void> encryptionSteps(bool outgoing, const FrameKeys& keys);
  QCoro::Task<void> open(QList<IceServer> servers, bool video);
  QCoro::Task<void> openCamera();
  void addVideo(bool offerer);
  QCoro::Task<void> setRemote(int type, QString sdp);
  // The offer or answer of webrtcbin's `signal`, once gathered.
  QCoro::Task<QString> createLocal(const char* signal, const char* step, const char* field);
  QCoro::Task<QString> localSdp(WebRtcDescription created);
  QCoro::Task<void> waitGathered();
  void startGrace();
  void signalGathered();
  void checkClosing() const;
  GstElement* linkSender(GstElement* source, bool video);
  void startCryptor(bool sending, const QString& kind, const QString& participant);
  void cryptReceiver(const QString& kind);
  void forceKeyFrame();
  void applyCamera();
  void pollStats();
  void release();

  Clock& clock_;
  WebRtcCallMediaSettings settings_;
  CallMediaEvents events_;
  std::shared_ptr<Shared> shared_;
  GstElement* pipeline_ = nullptr;
  GstElement* webrtc_ = nullptr;
  GstElement* videoEncoder_ = nullptr;  // owned by the pipeline
  RtcStream mic_;
  std::optional<CaptureProblem> microphone_;
  RtcStream camera_;
  bool videoSender_ = false;
  std::shared_ptr<FrameKeyProvider> keys_;
  std::optional<QString> peerRole_;
  QSet<QString> receiverSeen_;  // by kind
  QSet<QString> receiverCrypted_;
  std::shared_ptr<Gathering> gathering_;
  QList<GatheredCandidate> gathered_;
  Timer graceTimer_;
  Timer gatherTimer_;
  Timer statsTimer_;
  bool muted_ = false;
  bool speakerOn_ = false;
  bool video_ = false;
  bool cameraWanted_ = true;
  bool encryptionReady_ = false;
  bool pollStarted_ = false;
  bool lastPeerVideo_ = false;
  std::uint64_t lastDecoded_ = 0;
  int pollsWithoutProgress_ = 0;
  std::optional<Pending<void>> closing_;
};

}  // namespace velaro::app::calls

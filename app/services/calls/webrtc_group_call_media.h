#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>

#include "runtime/pending.h"
#include "services/calls/frame_cryptor.h"
#include "services/calls/group_call_media.h"
#include "services/calls/rtc_backend.h"

typedef struct _GstElement GstElement;
typedef struct _GstWebRTCSessionDescription GstWebRTCSessionDescription;
class QVideoSink;

// The media of one seat on GStreamer's webrtcbin: one peer connection to
// the relay under the default ICE policy, the microphone and camera in one
// offer, the relay's later offers answered as they add the others' tracks,
// and every frame encrypted with the call's one shared key. Main thread
// only; GStreamer's threads reach it through posted calls.
namespace velaro::app::calls {

class WebRtcGroupCallMedia final : public GroupCallMedia {
 public:
  explicit WebRtcGroupCallMedia(std::shared_ptr<RtcBackend> backend);
  ~WebRtcGroupCallMedia() override;
  WebRtcGroupCallMedia(const WebRtcGroupCallMedia&) = delete;
  WebRtcGroupCallMedia& operator=(const WebRtcGroupCallMedia&) = delete;

  QCoro::Task<GroupCallPublished> publish(QList<IceServer> servers, bool video) override;
  QCoro::Task<void> applyAnswer(QString answerSdp) override;
  QCoro::Task<QString> answerOffer(QString offerSdp) override;
  QCoro::Task<void> enableEncryption(const SecretBytes& callKey) override;
  void setMuted(bool muted) override;
  void setSpeaker(bool on) override;
  void setCamera(bool on) override;
  void switchCamera() override;
  bool hasCameraTrack() const override;
  std::optional<CaptureProblem> microphoneProblem() const override;
  bool hasRemoteStream(const QString& mid) const override { return remoteMids_.contains(mid); }
  void listen(GroupCallMediaEvents events) override { events_ = std::move(events); }
  QCoro::Task<void> close() override;

  void showVideo(const QString& mid, QVideoSink* sink) override;
  void showOwnVideo(QVideoSink* sink) override;
  // Frames decoded so far from the remote stream of that mid.
  std::uint64_t decodedFrames(const QString& mid) const;
  // The mids of the remote streams, in arrival order.
  const QStringList& remoteMids() const { return remoteMids_; }
  // Whether the camera's frames reach the video sender.
  bool cameraSending() const { return camera_.video && camera_.video->enabled(); }

  // Reached from GStreamer's threads through calls posted to the main thread.
  struct Shared;
  void onConnectionStateFromFacility(int state);
  void onTrackFromFacility(const QString& mid, bool video);
  void onCaptureEndedFromFacility();

 private:
  template <class T>
  QCoro::Task<T> guard(QCoro::Task<T> step);
  QCoro::Task<GroupCallPublished> publishSteps(QList<IceServer> servers, bool video);
  QCoro::Task<void> applySteps(QString answerSdp);
  QCoro::Task<QString> answerSteps(QString offerSdp);
  QCoro::Task<void> encryptionSteps(const SecretBytes& callKey);
  QCoro::Task<void> captureCamera();
  void openConnection(const QList<IceServer>& servers);
  void linkSender(GstElement* source, bool video);
  QList<GroupCallTrack> publishedTracks(const GstWebRTCSessionDescription& offer) const;
  GstElement* pcOrThrow() const;
  void check() const;
  void startCryptor(bool sending, const QString& key, const QString& participant, FrameCodec codec);
  void cryptReceiver(const QString& mid);
  void release();

  std::shared_ptr<RtcBackend> backend_;
  GroupCallMediaEvents events_;
  std::shared_ptr<Shared> shared_;
  GstElement* pipeline_ = nullptr;
  GstElement* webrtc_ = nullptr;
  GstElement* videoEncoder_ = nullptr;  // owned by the pipeline
  QList<unsigned long> handlers_;
  RtcStream mic_;
  std::optional<CaptureProblem> microphone_;
  RtcStream camera_;
  QStringList sentKinds_;  // in the order of their transceivers
  std::shared_ptr<FrameKeyProvider> keys_;
  QStringList remoteMids_;
  QSet<QString> remoteVideo_;
  QSet<QString> cryptedReceivers_;
  bool speakerOn_ = false;
  std::optional<Pending<void>> closing_;
};

}  // namespace velaro::app::calls

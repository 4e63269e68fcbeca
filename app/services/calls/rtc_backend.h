#pragma once

#include <qcoro/qcorotask.h>

#include <QJsonObject>
#include <QString>
#include <functional>
#include <memory>

#include "runtime/errors.h"
#include "services/calls/call_services.h"
#include "services/calls/call_types.h"

typedef struct _GstElement GstElement;

// The device side of the WebRTC facility (GStreamer): capture streams, the
// peer's sound and picture, and the loudspeaker. The program uses the
// machine's microphone and camera; tests put synthetic sources behind the
// same seam.
namespace velaro::app::calls {

// One captured track: a bin with a "src" pad of raw audio or video, made
// from the source element inside it. The stream owns its bins until a
// pipeline takes them.
class RtcTrack {
 public:
  RtcTrack(QString kind, GstElement* bin, GstElement* source);
  ~RtcTrack();
  RtcTrack(const RtcTrack&) = delete;
  RtcTrack& operator=(const RtcTrack&) = delete;

  const QString& kind() const { return kind_; }  // "audio" or "video"
  GstElement* bin() const { return bin_; }
  bool enabled() const { return enabled_; }
  // A disabled track sends silence or black rather than nothing.
  void setEnabled(bool enabled);
  void stop();
  // Whether the capture ended by itself: its device failed, was unplugged
  // or stopped sending.
  bool ended() const;
  // Called once, on a streaming thread, when the capture ends by itself (at
  // once when it has already). From then on the end goes no further than
  // the source, so that the pipeline it feeds plays on with what else it has.
  void onEnded(std::function<void()> ended);

  struct End;

 private:
  QString kind_;
  GstElement* bin_;
  std::shared_ptr<End> end_;
  bool enabled_ = true;
};

// A capture that cannot be had: no such device, or one that does not start.
class CaptureUnavailable : public StateError {
 public:
  CaptureUnavailable(CaptureProblem problem, QString message)
      : StateError(std::move(message)), problem_(problem) {}
  CaptureProblem problem() const { return problem_; }

 private:
  CaptureProblem problem_;
};

struct RtcStream {
  std::unique_ptr<RtcTrack> audio;
  std::unique_ptr<RtcTrack> video;
};

class RtcBackend {
 public:
  virtual ~RtcBackend() = default;
  // Constraints as the media layer writes them ({"audio": …, "video": …});
  // fails with CaptureUnavailable when a wanted device is missing or its
  // source does not start (the source is opened once to see).
  virtual QCoro::Task<RtcStream> getUserMedia(QJsonObject constraints);
  virtual QCoro::Task<bool> micPermission() = 0;
  virtual void setSpeakerphoneOn(bool on) = 0;
  // Where the peer's decoded sound goes; the picture goes to the media's
  // video sinks.
  virtual GstElement* makeAudioOutput() = 0;

 protected:
  // The raw source element of a kind, before conversion to the constraints;
  // none when the machine has no such device.
  virtual GstElement* makeSource(const QString& kind) = 0;
};

// The machine's default microphone, camera and speaker, or the sources the
// environment names (capture_devices.h).
class DeviceRtcBackend final : public RtcBackend {
 public:
  explicit DeviceRtcBackend(MicPermission permission) : permission_(std::move(permission)) {}
  QCoro::Task<bool> micPermission() override { return permission_(); }
  // Desktops have no loudspeaker switch: the system's output plays.
  void setSpeakerphoneOn(bool) override {}
  GstElement* makeAudioOutput() override;

 protected:
  GstElement* makeSource(const QString& kind) override;

 private:
  MicPermission permission_;
};

// GStreamer loaded once for the process; false when it cannot start.
bool startRtcFacility();
// A new element of the factory; fails when the plugin is missing.
GstElement* makeRtcElement(const char* factory);

}  // namespace velaro::app::calls

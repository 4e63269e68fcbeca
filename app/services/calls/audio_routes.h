#pragma once

#include <qcoro/qcorotask.h>

#include <QList>
#include <QString>
#include <functional>
#include <map>
#include <optional>

// The audio outputs a call can use, as the WebRTC facility reports them:
// listed, watched for changes and selected. Main thread only.
namespace velaro::app::calls {

// The speaker button orders its icons and labels by this declaration order.
enum class AudioRouteKind { earpiece, speaker, bluetooth, wired };

struct AudioRoute {
  AudioRouteKind kind = AudioRouteKind::earpiece;
  QString deviceId;
  QString label;  // a bluetooth device's label, else empty
  // The label does not count.
  bool operator==(const AudioRoute& other) const { return kind == other.kind && deviceId == other.deviceId; }
};

struct AudioRoutes {
  std::optional<AudioRoute> current;
  QList<AudioRoute> routes;
};

// One device as the facility lists it.
struct MediaDeviceInfo {
  QString kind;  // "audioinput", "audiooutput", "videoinput"
  QString deviceId;
  QString label;
};

// The facility's device functions that routing needs.
class MediaDevices {
 public:
  virtual ~MediaDevices() = default;
  virtual QCoro::Task<QList<MediaDeviceInfo>> enumerateDevices() = 0;
  virtual QCoro::Task<void> selectAudioOutput(QString deviceId) = 0;
  // Installs the callback of device changes; an empty one removes it.
  virtual void setDeviceChange(std::function<void()> callback) = 0;
};

class AudioRouter {
 public:
  virtual ~AudioRouter() = default;
  // Never fails: a failure gives no current route and no routes.
  virtual QCoro::Task<AudioRoutes> load() = 0;
  // Called whenever the set of output devices changes.
  virtual int addChangeListener(std::function<void()> listener) = 0;
  virtual void removeChangeListener(int id) = 0;
  virtual QCoro::Task<void> select(AudioRoute route) = 0;
};

// Routes from the outputs the facility reports under the ids "earpiece",
// "speaker", "bluetooth" and "wired-headset"; outputs under other ids (all
// of a desktop's) make no route, and the call's loudspeaker toggle serves.
// The devices outlive it.
class PlatformAudioRouter final : public AudioRouter {
 public:
  explicit PlatformAudioRouter(MediaDevices& devices) : devices_(devices) {}
  ~PlatformAudioRouter() override;

  QCoro::Task<AudioRoutes> load() override;
  int addChangeListener(std::function<void()> listener) override;
  void removeChangeListener(int id) override;
  QCoro::Task<void> select(AudioRoute route) override;
  // The loudspeaker went off: the next load falls back to the first
  // bluetooth, wired or earpiece route.
  void forgetRoute() { remembered_.reset(); }

 private:
  void changed();

  MediaDevices& devices_;
  std::optional<AudioRoute> remembered_;  // the last one selected, never the loudspeaker
  std::map<int, std::function<void()>> listeners_;
  int nextListener_ = 0;
};

}  // namespace velaro::app::calls

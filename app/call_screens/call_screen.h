#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QVideoSink>
#include <functional>
#include <memory>
#include <optional>

#include "call_screens/call_page.h"
#include "call_screens/call_page_services.h"
#include "call_screens/room_call_pages.h"
#include "runtime/clock.h"
#include "services/calls/call_device.h"
#include "services/calls/audio_routes.h"
#include "services/calls/call_device_sync.h"
#include "state/app_state.h"
#include "ui/ui_host.h"

// The page of one 1:1 call, whatever draws it: it reads the call service's
// snapshot on every change, forwards the buttons to the service one at a
// time, keeps the host's call device in step, and asks to close shortly
// after the call ended. It holds no call state of its own.
namespace velaro::app::calls {

// What the page hands to its view on every change.
struct CallView {
  std::optional<CallInfo> info;
  FriendPtr contact;
  QString name;
  QString status;
  bool busy = false;
  bool showRemote = false;
  bool showLocal = false;
  bool canMinimize = false;
  bool canAdd = false;
};

using CallScreenServices = CallPageServices<CallService>;

// Places the outgoing call, e.g. CallService::startCall for the friend.
using CallStart = std::function<QCoro::Task<void>()>;

// Its phases: "outgoing", "ringing", "connecting", "active", "reconnecting", "ended".
class CallScreen : public CallPage {
  Q_OBJECT
  Q_PROPERTY(bool frontCamera READ frontCamera NOTIFY changed)
  Q_PROPERTY(QString name READ name NOTIFY changed)
  Q_PROPERTY(QString status READ status NOTIFY changed)
  Q_PROPERTY(QVariantMap avatar READ avatar NOTIFY changed)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(bool showRemote READ showRemote NOTIFY changed)
  Q_PROPERTY(bool showLocal READ showLocal NOTIFY changed)
  Q_PROPERTY(bool canMinimize READ canMinimize NOTIFY changed)
  Q_PROPERTY(bool canAdd READ canAdd NOTIFY changed)
  Q_PROPERTY(bool ringing READ ringing NOTIFY changed)

 public:
  // With a start, the page places the call itself once the microphone may
  // be used; without one it shows the service's call.
  CallScreen(CallScreenServices services, FriendPtr contact, CallStart start, QObject* parent = nullptr);
  ~CallScreen() override;

  const CallView& view() const { return view_; }

  bool hasCall() const override { return view_.info.has_value(); }
  QString phase() const override;
  bool video() const override { return view_.info && view_.info->video; }
  bool muted() const override { return view_.info && view_.info->muted; }
  bool cameraOn() const override { return view_.info && view_.info->cameraOn; }
  bool cameraAvailable() const override { return view_.info && view_.info->cameraAvailable; }
  bool frontCamera() const { return view_.info && view_.info->frontCamera; }
  QString name() const { return view_.name; }
  QString status() const { return view_.status; }
  QVariantMap avatar() const;
  bool busy() const { return view_.busy; }
  bool showRemote() const { return view_.showRemote; }
  bool showLocal() const { return view_.showLocal; }
  bool canMinimize() const { return view_.canMinimize; }
  bool canAdd() const { return view_.canAdd; }
  bool ringing() const;
  bool speaker() const override { return view_.info && view_.info->speaker; }

  void accept() override;
  void decline() override;
  void hangup() override;
  void setMuted(bool muted) override;
  void setCamera(bool on) override;
  void switchCamera() override;
  void setSpeaker(bool on) override;
  void minimize() override;
  void addMembers() override;
  // If the page may not be left now, says why.
  bool back() override;
  // The view's video outputs; both set makes the renderers ready.
  Q_INVOKABLE void setVideoSinks(QVideoSink* peer, QVideoSink* own);
  // The window went to the background or came back: a video call's camera
  // pauses with it.
  void setAppActive(bool active);

 private:
  QCoro::Task<void> startCall(CallStart start);
  QCoro::Task<void> run(std::function<QCoro::Task<void>()> action, QString failure);
  QCoro::Task<void> pickMembers();
  QCoro::Task<void> switchSpeaker(bool on) override;
  void onChanged();
  void rebuild();
  void close(bool minimized = false) override;
  std::optional<CaptureProblem> microphoneProblem() const override {
    return view_.info ? view_.info->microphone : std::nullopt;
  }
  void syncVideo();

  CallScreenServices services_;
  FriendPtr contact_;
  CallView view_;
  bool cameraPaused_ = false;
  int listener_ = -1;
  std::optional<CallDeviceSync> deviceSync_;
  QPointer<QVideoSink> peerSink_;
  QPointer<QVideoSink> ownSink_;
  bool showingVideo_ = false;
  Timer ticker_;
  Timer closeTimer_;
};

}  // namespace velaro::app::calls

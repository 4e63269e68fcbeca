#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

#include "call_screens/call_screen.h"
#include "call_screens/room_call_pages.h"
#include "chat_actions/call_launcher.h"
#include "runtime/clock.h"
#include "services/calls/call_device.h"
#include "services/calls/qt_media_devices.h"

// The window's call layer: it opens the 1:1 call page when the user calls
// a friend, and by itself when the service holds a live call without a
// page (an incoming call, from any screen); while the call is minimised it
// shows the bubble that brings the page back.
namespace velaro::app {

class DesktopCallPages : public QObject, public CallLauncher {
  Q_OBJECT
  // The open call page, or none.
  Q_PROPERTY(QObject* page READ page NOTIFY changed)
  Q_PROPERTY(bool minimized READ minimized NOTIFY changed)
  Q_PROPERTY(bool bubbleVideo READ bubbleVideo NOTIFY changed)
  // Read again every second while the bubble shows.
  Q_PROPERTY(QString bubbleLabel READ bubbleLabel NOTIFY changed)

 public:
  DesktopCallPages(AppState& state, UiHost& ui, Clock& clock, calls::CallDevice& device,
                   calls::RoomCallPages& rooms, QObject* parent = nullptr);
  ~DesktopCallPages() override;

  void open(calls::CallService& service, AccountPtr account, FriendPtr contact, bool video) override;

  calls::CallScreen* screen() const { return page_; }
  QObject* page() const { return page_; }
  bool minimized() const { return minimized_; }
  bool bubbleVideo() const;
  QString bubbleLabel() const;
  Q_INVOKABLE void restore();

 signals:
  void changed();

 private:
  QCoro::Task<void> placeCall(AccountPtr account, FriendPtr contact, bool video);
  void openPage(FriendPtr contact, calls::CallStart start);
  void pageClosed(bool minimized);
  void onChanged();
  bool liveCall() const;

  AppState& state_;
  UiHost& ui_;
  Clock& clock_;
  calls::CallDevice& device_;
  calls::RoomCallPages& rooms_;
  calls::QtMediaDevices mediaDevices_;
  QPointer<calls::CallScreen> page_;
  bool minimized_ = false;
  int listener_ = -1;
  Timer opening_;
  Timer bubbleTicker_;
};

}  // namespace velaro::app

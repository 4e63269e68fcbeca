#pragma once

#include <QObject>

#include "call_screens/call_screen.h"
#include "call_screens/room_call_pages.h"
#include "chat_actions/call_launcher.h"
#include "screens/calls/call_page_layer.h"

// The window's call layer: it opens the 1:1 call page when the user calls
// a friend, and by itself when the service holds a live call without a
// page (an incoming call, from any screen); while the call is minimised it
// shows the bubble that brings the page back.
namespace velaro::app {

class WindowCallPages : public CallPageLayer, public CallLauncher {
  Q_OBJECT

 public:
  WindowCallPages(AppState& state, UiHost& ui, Clock& clock, calls::CallDevice& device,
                   calls::RoomCallPages& rooms, QObject* parent = nullptr);
  ~WindowCallPages() override;

  void open(calls::CallService& service, AccountPtr account, FriendPtr contact, bool video) override;

  calls::CallScreen* screen() const { return static_cast<calls::CallScreen*>(page()); }
  bool bubbleVideo() const override;
  QString bubbleLabel() const override;

 private:
  QCoro::Task<void> placeCall(AccountPtr account, FriendPtr contact, bool video);
  void openPage(FriendPtr contact, calls::CallStart start);
  bool callLive() const override;
  bool callWantsPage() const override { return callLive(); }
  void openCurrent() override { openPage(nullptr, {}); }

  calls::RoomCallPages& rooms_;
  int listener_ = -1;
};

}  // namespace velaro::app

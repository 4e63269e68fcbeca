#pragma once

#include <QObject>

#include "call_screens/group_call_launcher.h"
#include "call_screens/group_call_screen.h"
#include "call_screens/room_call_pages.h"
#include "screens/calls/call_page_layer.h"

// The window's group call layer: it opens the group or room call page that
// starts or joins a call, and by itself when the service holds a call that
// needs one (an invitation, a room call joined from elsewhere); while the
// call is minimised it shows the bubble that brings the page back. It also
// grows a 1:1 call into a room call: the invite picker, then the room page.
namespace velaro::app {

class WindowGroupCallLayer : public CallPageLayer, public GroupCallLauncher, public calls::RoomCallPages {
  Q_OBJECT

 public:
  // Whom to invite into a running call: the window's picker.
  using Picker = std::function<QCoro::Task<std::optional<QStringList>>(QStringList candidates, QStringList joined,
                                                                      NameOf nameOf)>;
  WindowGroupCallLayer(AppState& state, UiHost& ui, Clock& clock, calls::CallDevice& device, Picker picker,
                        QObject* parent = nullptr);
  ~WindowGroupCallLayer() override;

  void openGroup(calls::GroupCallService& service, AccountPtr account, GroupPtr group, QStringList ring,
                 bool video) override;
  void joinGroup(calls::GroupCallService& service, AccountPtr account, GroupPtr group) override;
  void openRoom(calls::GroupCallService& service, AccountPtr account, QList<FriendPtr> friends,
                bool video) override;

  QCoro::Task<std::optional<QStringList>> pick(QStringList candidates, QStringList joined, NameOf nameOf) override;
  void open(AccountPtr account, QList<FriendPtr> members, bool video, calls::RoomUpgrade upgrade) override;

  calls::GroupCallScreen* screen() const { return static_cast<calls::GroupCallScreen*>(page()); }
  bool bubbleVideo() const override;
  QString bubbleLabel() const override;

 private:
  void openPage(calls::GroupCallStart start);
  void onChanged();
  std::optional<calls::GroupCallInfo> call() const;
  bool callLive() const override;
  bool callWantsPage() const override;
  void openCurrent() override { openPage({}); }

  Picker picker_;
  int listener_ = -1;
  // The call last seen active and since when, for the bubble's time.
  QString activeCall_;
  qint64 activeSinceMs_ = 0;
};

}  // namespace velaro::app

#pragma once

#include <QObject>
#include <QPointer>

#include "call_screens/group_call_launcher.h"
#include "call_screens/group_call_screen.h"
#include "call_screens/room_call_pages.h"
#include "ui/ui_host.h"
#include "runtime/clock.h"
#include "services/calls/call_device.h"
#include "services/calls/qt_media_devices.h"

// The window's group call layer: it opens the group or room call page that
// starts or joins a call, and by itself when the service holds a call that
// needs one (an invitation, a room call joined from elsewhere); while the
// call is minimised it shows the bubble that brings the page back. It also
// grows a 1:1 call into a room call: the invite picker, then the room page.
namespace velaro::app {

class DesktopGroupCallLayer : public QObject, public GroupCallLauncher, public calls::RoomCallPages {
  Q_OBJECT
  // The open group call page, or none.
  Q_PROPERTY(QObject* page READ page NOTIFY changed)
  Q_PROPERTY(bool minimized READ minimized NOTIFY changed)
  Q_PROPERTY(bool bubbleVideo READ bubbleVideo NOTIFY changed)
  // Read again every second while the bubble shows.
  Q_PROPERTY(QString bubbleLabel READ bubbleLabel NOTIFY changed)

 public:
  // Whom to invite into a running call: the window's picker.
  using Picker = std::function<QCoro::Task<std::optional<QStringList>>(QStringList candidates, QStringList joined,
                                                                      NameOf nameOf)>;
  DesktopGroupCallLayer(AppState& state, UiHost& ui, Clock& clock, calls::CallDevice& device, Picker picker,
                        QObject* parent = nullptr);
  ~DesktopGroupCallLayer() override;

  void openGroup(calls::GroupCallService& service, AccountPtr account, GroupPtr group, QStringList ring,
                 bool video) override;
  void joinGroup(calls::GroupCallService& service, AccountPtr account, GroupPtr group) override;
  void openRoom(calls::GroupCallService& service, AccountPtr account, QList<FriendPtr> friends,
                bool video) override;

  QCoro::Task<std::optional<QStringList>> pick(QStringList candidates, QStringList joined, NameOf nameOf) override;
  void open(AccountPtr account, QList<FriendPtr> members, bool video, calls::RoomUpgrade upgrade) override;

  calls::GroupCallScreen* screen() const { return page_; }
  QObject* page() const { return page_; }
  bool minimized() const { return minimized_; }
  bool bubbleVideo() const;
  QString bubbleLabel() const;
  Q_INVOKABLE void restore();

 signals:
  void changed();

 private:
  void openPage(calls::GroupCallStart start);
  void pageClosed(bool minimized);
  void onChanged();
  std::optional<calls::GroupCallInfo> call() const;

  AppState& state_;
  UiHost& ui_;
  Picker picker_;
  Clock& clock_;
  calls::CallDevice& device_;
  calls::QtMediaDevices mediaDevices_;
  QPointer<calls::GroupCallScreen> page_;
  bool minimized_ = false;
  int listener_ = -1;
  // The call last seen active and since when, for the bubble's time.
  QString activeCall_;
  qint64 activeSinceMs_ = 0;
  Timer opening_;
  Timer bubbleTicker_;
};

}  // namespace velaro::app

#pragma once

#include <qcoro/qcorotask.h>

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVideoSink>
#include <functional>
#include <memory>
#include <optional>

#include "call_screens/call_page.h"
#include "call_screens/call_page_services.h"
#include "call_screens/group_call_members.h"
#include "call_screens/group_call_tile_list_model.h"
#include "call_screens/room_call_pages.h"
#include "runtime/clock.h"
#include "services/calls/audio_routes.h"
#include "services/calls/call_device.h"
#include "state/app_state.h"
#include "ui/ui_host.h"

// The page of one group or room call, whatever draws it: it reads the group
// call service's snapshot on every change, forwards the buttons to the
// service, keeps the host's call device in step, routes each tile's video
// output to its seat, and asks to close once the service holds no call.
namespace velaro::app::calls {

using GroupCallScreenServices = CallPageServices<GroupCallService>;

// Starts or joins the call, e.g. GroupCallService::start for the group.
using GroupCallStart = std::function<QCoro::Task<void>()>;

// Its phases: "ringing", "joining", "active", "ended"; its speaker button
// reacts while the call is active.
class GroupCallScreen : public CallPage {
  Q_OBJECT
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString place READ place NOTIFY changed)
  Q_PROPERTY(QString inviterSid READ inviterSid NOTIFY changed)
  Q_PROPERTY(QString inviterName READ inviterName NOTIFY changed)
  Q_PROPERTY(bool hasInvites READ hasInvites NOTIFY changed)
  // The own tile first, then one per seat.
  Q_PROPERTY(GroupCallTileListModel* tiles READ tiles CONSTANT)
  // A video call of two: the other fills the area, the own tile lies over it.
  Q_PROPERTY(bool twoUp READ twoUp NOTIFY changed)
  // The phone shows an active call of two over the whole page.
  Q_PROPERTY(bool fullScreen READ fullScreen NOTIFY changed)
  // The other person's name in a call of two.
  Q_PROPERTY(QString otherName READ otherName NOTIFY changed)
  // The members sheet while it is open, else none.
  Q_PROPERTY(GroupCallMembers* members READ members NOTIFY membersChanged)

 public:
  // With a start, the page begins the call itself once the microphone may be
  // used; without one it shows the service's call.
  GroupCallScreen(GroupCallScreenServices services, GroupCallStart start, QObject* parent = nullptr);
  ~GroupCallScreen() override;

  const std::optional<GroupCallInfo>& info() const { return info_; }

  bool hasCall() const override { return info_.has_value(); }
  QString phase() const override;
  bool video() const override { return info_ && info_->video; }
  bool muted() const override { return info_ && info_->muted; }
  bool cameraOn() const override { return info_ && info_->cameraOn; }
  bool cameraAvailable() const override { return info_ && info_->cameraAvailable; }
  bool speaker() const override { return info_ && info_->speaker; }
  QString title() const;
  QString place() const;
  QString inviterSid() const { return info_ && info_->inviter ? *info_->inviter : QString(); }
  QString inviterName() const;
  bool hasInvites() const { return info_ && !info_->invites.isEmpty(); }
  GroupCallTileListModel* tiles() { return &tiles_; }
  bool twoUp() const { return video() && tiles_.rowCount() == 2; }
  bool fullScreen() const { return twoUp() && info_->phase == GroupCallPhase::active; }
  QString otherName() const { return twoUp() ? tiles_.rows().last().name : QString(); }
  GroupCallMembers* members() const { return members_; }

  void accept() override;
  void decline() override;
  void hangup() override;
  void setMuted(bool muted) override;
  void setCamera(bool on) override;
  void switchCamera() override;
  void setSpeaker(bool on) override;
  void minimize() override;
  void addMembers() override;
  Q_INVOKABLE void openMembers();
  Q_INVOKABLE void closeMembers();
  Q_INVOKABLE void ringAgain(const QString& sid);
  // Only without a call, once it ended, or while it closes.
  bool back() override;
  // A tile's video output (by the tile's key); none when the tile goes.
  Q_INVOKABLE void setTileSink(const QString& key, QVideoSink* sink);

 signals:
  void membersChanged();

 private:
  QCoro::Task<void> begin(GroupCallStart start);
  QCoro::Task<void> pickMembers(GroupCallInfo call);
  QCoro::Task<void> ring(QStringList sids);
  void onChanged();
  void syncDevice();
  void syncVideo();
  void rebuild();
  void close(bool minimized = false) override;
  std::optional<CaptureProblem> microphoneProblem() const override {
    return info_ ? info_->microphone : std::nullopt;
  }
  QCoro::Task<void> switchSpeaker(bool on) override;
  bool speakerUsable() const override;
  QString nameOf(const std::optional<QString>& sid) const;

  GroupCallScreenServices services_;
  std::optional<GroupCallInfo> info_;
  GroupCallTileListModel tiles_;
  QPointer<GroupCallMembers> members_;
  bool ringing_ = false;
  bool inCall_ = false;
  bool minimized_ = false;
  int listener_ = -1;
  QHash<QString, QPointer<QVideoSink>> sinks_;
  // What each tile's output shows: the seat's stream, or "own".
  QHash<QString, QString> shown_;
};

}  // namespace velaro::app::calls

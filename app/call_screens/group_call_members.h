#pragma once

#include <QObject>
#include <QVariantList>
#include <functional>

#include "call_screens/group_call_rules.h"
#include "runtime/clock.h"

// The members sheet of a group or room call: who joined, who was rung and
// has not, and for those this account rang whether they still ring. While
// anyone rings it reads the clock again every second, so that a spinner
// turns into "重新邀请" once the minute is over.
namespace velaro::app::calls {

class GroupCallMembers : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString header READ header NOTIFY changed)
  Q_PROPERTY(bool canAdd READ canAdd NOTIFY changed)
  // Each: sid, name.
  Q_PROPERTY(QVariantList joined READ joined NOTIFY changed)
  // Each: sid, name, state ("ringing", "ring" for the ring-again button, or
  // "" for nothing).
  Q_PROPERTY(QVariantList invited READ invited NOTIFY changed)

 public:
  using NameOf = std::function<QString(const QString& sid)>;
  GroupCallMembers(Clock& clock, QObject* parent);

  // The call as it is now; canAdd while it is active.
  void update(const GroupCallInfo& call, GroupCallRoster roster, NameOf nameOf);

  QString header() const;
  bool canAdd() const { return canAdd_; }
  QVariantList joined() const;
  QVariantList invited() const;
  bool anyRinging() const;

 signals:
  void changed();

 private:
  void schedule();

  Clock& clock_;
  GroupCallRoster roster_;
  QMap<QString, std::int64_t> declined_;
  NameOf nameOf_;
  bool canAdd_ = false;
  Timer refresh_;
};

}  // namespace velaro::app::calls

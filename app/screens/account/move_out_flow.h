#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <functional>
#include <optional>

#include "runtime/clock.h"
#include "screens/account/account_moves.h"
#include "ui/clipboard.h"
#include "ui/ui_host.h"

namespace velaro::app {

// The old device's side of a move: it uploads the identity's accounts and
// shows the move code for at most 5 minutes, checks every 3 s whether the
// new device took the accounts over, and ends the move (the relay's file is
// deleted, once per ticket) when it is done, expires, is made again or the
// page goes. Owned by its QML page: destroying it is leaving the page.
class MoveOutFlow : public QObject {
  Q_OBJECT
  // "preparing", "waiting", "done", "expired" or "failed".
  Q_PROPERTY(QString phase READ phaseName NOTIFY changed)
  // The latest move code; kept, blurred, while a new one is prepared.
  Q_PROPERTY(QString code READ code NOTIFY changed)
  Q_PROPERTY(bool sharp READ sharp NOTIFY changed)
  // "{p0} 后失效", "二维码已失效" or "正在准备迁移数据…".
  Q_PROPERTY(QString caption READ caption NOTIFY changed)
  // "准备失败：{p0}" in the failed phase.
  Q_PROPERTY(QString failureText READ failureText NOTIFY changed)

 public:
  enum class Phase { preparing, waiting, done, expired, failed };
  static constexpr qint64 kShownMs = 300'000;
  static constexpr qint64 kCheckMs = 3000;
  static constexpr qint64 kTickMs = 1000;

  // leave: where "完成" goes once the move is done; the desktop's page has
  // no such button.
  MoveOutFlow(AccountMoves& moves, Clock& clock, UiHost& ui, Clipboard& clipboard, MasterPtr identity,
              std::function<void()> leave = {}, QObject* parent = nullptr);
  ~MoveOutFlow() override;

  Phase phase() const { return phase_; }
  QString phaseName() const;
  QString code() const { return code_.value_or(QString()); }
  bool sharp() const { return phase_ == Phase::waiting; }
  QString caption() const;
  QString failureText() const;
  // Whole seconds left, rounded up, never below 0, as m:ss.
  QString remaining() const;
  bool hasTicket() const { return ticket_.has_value(); }

  // "刷新" and "重试": the running move ends and a new one starts.
  Q_INVOKABLE void regenerate();
  // "复制迁移码（新设备没有摄像头时用）".
  Q_INVOKABLE void copyCode();
  // "完成" of a done move.
  Q_INVOKABLE void finish();

 signals:
  void changed();

 private:
  QCoro::Task<void> start();
  QCoro::Task<void> check();
  void tick();
  void stopTimers();
  void end();
  void setPhase(Phase phase);

  AccountMoves& moves_;
  Clock& clock_;
  UiHost& ui_;
  Clipboard& clipboard_;
  MasterPtr identity_;
  std::function<void()> leave_;
  Phase phase_ = Phase::preparing;
  std::optional<MoveTicket> ticket_;
  std::optional<QString> code_;
  QString error_;
  qint64 expiryMs_ = 0;
  bool checking_ = false;
  Timer checkTimer_;
  Timer tickTimer_;
};

}  // namespace velaro::app

#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>

#include "ui/clipboard.h"
#include "ui/save_file_dialog.h"
#include "invites/invite_link.h"
#include "runtime/clock.h"
#include "state/app_state.h"
#include "state/state_subscription.h"
#include "ui/ui_host.h"

namespace velaro::app {

struct MyQrServices {
  AppState& state;
  UiHost& ui;
  Clock& clock;
  Clipboard& clipboard;
  SaveFileDialog& saveDialog;
};

// The account's own invite as a QR code, inside the add-friend pane or as
// the "我的二维码" page: every showing issues a new invite, an expired one
// is replaced within a second, and choosing another validity issues a new
// one valid from now. Owned by its QML page; the ticker stops with it.
class MyQrModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool embedded READ embedded CONSTANT)
  Q_PROPERTY(int qrSize READ qrSize CONSTANT)
  // The nickname, else the username.
  Q_PROPERTY(QString name READ name NOTIFY changed)
  // "ID: " and the username under a nickname; empty for none.
  Q_PROPERTY(QString idLine READ idLine NOTIFY changed)
  Q_PROPERTY(QString qrText READ qrText NOTIFY inviteChanged)
  Q_PROPERTY(QVariantMap avatar READ avatar NOTIFY changed)
  // "… 后失效".
  Q_PROPERTY(QString expiresIn READ expiresIn NOTIFY countdownChanged)
  // Each: seconds, label, selected; in the order offered.
  Q_PROPERTY(QVariantList choices READ choices NOTIFY choicesChanged)

 public:
  // The validities offered, in seconds; new invites start with a day.
  static const QList<std::int64_t> kValidities;
  static constexpr std::int64_t kFirstValidity = 86'400;

  MyQrModel(MyQrServices services, AccountPtr account, bool embedded, QObject* parent = nullptr);

  bool embedded() const { return embedded_; }
  int qrSize() const { return embedded_ ? 200 : 260; }
  QString name() const;
  QString idLine() const;
  QString qrText() const { return invite_.toUri(); }
  QVariantMap avatar() const;
  QString expiresIn() const;
  QVariantList choices() const;
  const invites::InviteLink& invite() const { return invite_; }

  // "{p0} 小时" under a day, else "{p0} 天", counts truncated.
  static QString durationLabel(std::int64_t seconds);
  // "{p0} 天 {p1} 小时" from a day on, else hh:mm:ss.
  static QString remainingLabel(models::Duration left);

  Q_INVOKABLE void choose(qint64 seconds);
  // "复制链接".
  Q_INVOKABLE void copyLink();
  // "保存图片".
  Q_INVOKABLE void save();

 signals:
  // The account's name or avatar.
  void changed();
  void inviteChanged();
  // Every second.
  void countdownChanged();
  void choicesChanged();

 private:
  void regenerate();
  void tick();
  QCoro::Task<void> runSave();
  models::Time now() const { return models::timeFromMilliseconds(clock_.nowMs()); }

  AppState& state_;
  UiHost& ui_;
  Clock& clock_;
  Clipboard& clipboard_;
  SaveFileDialog& saveDialog_;
  AccountPtr account_;
  bool embedded_;
  std::int64_t validity_ = kFirstValidity;
  invites::InviteLink invite_;
  Timer ticker_;
  // Last: it calls back into the members above.
  StateSubscription subscription_;
};

}  // namespace velaro::app

#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <functional>
#include <optional>

#include "host_channels/host_channels.h"
#include "runtime/clock.h"
#include "ui/ui_host.h"

// The one-time guide that asks the user to turn notifications on.
namespace velaro::app {

// Whether notifications are allowed; none for unknown.
class NotificationPermission {
 public:
  virtual ~NotificationPermission() = default;
  virtual QCoro::Task<std::optional<bool>> enabled() = 0;
  virtual QCoro::Task<std::optional<bool>> fullScreenAllowed() = 0;
  virtual QCoro::Task<void> openSettings() = 0;
  virtual QCoro::Task<void> openFullScreenSettings() = 0;
};

// Over the host channel "sorvani/push"; a failure (a host without the
// channel too) is logged and reads as unknown.
class ChannelNotificationPermission final : public NotificationPermission {
 public:
  explicit ChannelNotificationPermission(HostChannels& channels) : channels_(channels) {}
  QCoro::Task<std::optional<bool>> enabled() override;
  QCoro::Task<std::optional<bool>> fullScreenAllowed() override;
  QCoro::Task<void> openSettings() override;
  QCoro::Task<void> openFullScreenSettings() override;

 private:
  HostChannels& channels_;
};

// The time of the last prompt, in Unix milliseconds, in the file "push_guide"
// of the application support folder.
class FilePushGuideStore {
 public:
  explicit FilePushGuideStore(QString folder) : path_(std::move(folder) + QStringLiteral("/push_guide")) {}
  // None when missing, unreadable or not a number.
  std::optional<qint64> last() const;
  // Failures are ignored: the guide only asks again sooner.
  void save(qint64 timeMs) const;

 private:
  QString path_;
};

// Owned by AppState; the permission, store and clock outlive it and every
// check, which reads nothing of the guide once it waits.
class PushGuide {
 public:
  PushGuide(NotificationPermission& permission, FilePushGuideStore& store, Clock& clock)
      : permission_(permission), store_(store), clock_(clock) {}

  // No prompt time is stored yet.
  bool firstAsk() const { return !store_.last().has_value(); }
  // The first start only records the time; later ones prompt at most once in
  // 7 days while a permission is explicitly off, a forced one whenever one
  // is. stillShown tells whether the asking screen is still there.
  QCoro::Task<void> check(UiHost& ui, std::function<bool()> stillShown, bool force, bool firstTime = false);

 private:
  NotificationPermission& permission_;
  FilePushGuideStore& store_;
  Clock& clock_;
};

}  // namespace velaro::app

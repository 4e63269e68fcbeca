#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <functional>
#include <optional>

namespace velaro::app {

// Where the device's push token comes from.
class PushTokenSource {
 public:
  virtual ~PushTokenSource() = default;
  // Asks the platform for notification permission (then calls asked) and
  // gives the token, or none.
  virtual QCoro::Task<std::optional<QString>> start(std::function<void()> asked) = 0;
  // Calls listener with each new token.
  virtual void onChanged(std::function<void(QString)> listener) = 0;
};

// The push delivery service's token source. This build configures no push
// delivery service, so it gives no token and never reports one.
class FcmTokenSource final : public PushTokenSource {
 public:
  QCoro::Task<std::optional<QString>> start(std::function<void()> asked) override;
  void onChanged(std::function<void(QString)> listener) override;
};

}  // namespace velaro::app

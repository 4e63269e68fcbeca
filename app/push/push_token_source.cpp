/*
 * Gives no token: start only logs that push is off, and neither method keeps or calls the callback
 * it is handed.
 */
#include "push/push_token_source.h"

#include "runtime/log.h"

namespace velaro::app {

QCoro::Task<std::optional<QString>> FcmTokenSource::start(std::function<void()> /*asked*/) {
  relayLog(QStringLiteral("push off: no push delivery service is configured"));
  co_return std::nullopt;
}

void FcmTokenSource::onChanged(std::function<void(QString)> /*listener*/) {}

}  // namespace velaro::app

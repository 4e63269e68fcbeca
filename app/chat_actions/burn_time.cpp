#include "chat_actions/burn_time.h"

#include "l10n/localisation.h"

namespace velaro::app {

QString burnTtlLabel(std::int64_t seconds) {
  if (seconds > 0 && seconds % 60 == 0) {
    return t(QStringLiteral("{p0} 分钟"), {{QStringLiteral("p0"), QString::number(seconds / 60)}});
  }
  return t(QStringLiteral("{p0} 秒"), {{QStringLiteral("p0"), QString::number(seconds)}});
}

QString composerBurnText(const QString& label) {
  QString text = label;
  text.remove(QLatin1Char(' '));
  return text;
}

}  // namespace velaro::app

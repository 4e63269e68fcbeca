#include "services/media/voice_temp.h"

#include <QDir>

#include "store/local_store.h"

namespace velaro::app::media {

QCoro::Task<void> clearVoiceTemp() {
  try {
    const QString temp = co_await appTempDirectory();
    QDir(temp + QStringLiteral("/voice")).removeRecursively();
  } catch (...) {
    // Left for the next start.
  }
}

}  // namespace velaro::app::media

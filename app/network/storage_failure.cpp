#include "network/storage_failure.h"

#include <QRegularExpression>

#include "bindings/core_exceptions.h"
#include "l10n/localisation.h"

namespace velaro::app {
namespace {

// The texts of SQLite and of the C library for a full or read-only disk.
const QRegularExpression& storageFullPattern() {
  static const QRegularExpression pattern(
      QStringLiteral("database or disk is full|attempt to write a readonly database|No space left on device|"
                     "Read-only file system|Disk quota exceeded"));
  return pattern;
}

// A save's failure carries its cause's text.
QString storageFailureText(const std::exception& failure) {
  if (const auto* shown = dynamic_cast<const BindingsFailure*>(&failure)) return shown->message();
  return QString::fromUtf8(failure.what());
}

}  // namespace

bool isStorageFull(const std::exception_ptr& failure) {
  if (!failure) return false;
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return storageFullPattern().match(storageFailureText(e)).hasMatch();
  } catch (...) {
    return false;
  }
}

QString storageFullKey() {
  return QStringLiteral("本机存储空间不足或无法写入：新消息会先留在中继上，腾出空间后就能收到");
}

QString storageFullText() { return t(storageFullKey()); }

}  // namespace velaro::app

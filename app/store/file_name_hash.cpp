/*
 * Shortens ids of any length to fixed-length, one-way file names; equal texts share one.
 */
#include "store/file_name_hash.h"

#include <QCryptographicHash>

namespace velaro::app {

QString fileNameHash(const QString& text) {
  const QByteArray digest = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
  return QString::fromLatin1(digest.first(16).toHex());
}

}  // namespace velaro::app

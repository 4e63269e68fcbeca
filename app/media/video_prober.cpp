/*
 * Probes video bytes that exist only in memory by giving them a short life as a private file in
 * the application's temporary folder. The extension comes from the name or the MIME type, and the
 * file is removed whether the probe succeeds or throws.
 */
#include "media/video_prober.h"

#include <QFile>
#include <QRegularExpression>
#include <chrono>
#include <exception>
#include <limits>
#include <stdexcept>

#include "store/private_temp.h"

namespace velaro::app {

QString probeExtension(const QString& name, const QString& mime) {
  static const QRegularExpression plain(QStringLiteral("^[a-z0-9]{1,5}$"));
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  // A leading dot is not an extension and a trailing one has nothing after it: ".mp4" and "clip."
  // go on to the MIME type, while "A.MOV" gives "mov".
  if (dot > 0 && dot < name.size() - 1) {
    const QString extension = name.mid(dot + 1).toLower();
    if (plain.match(extension).hasMatch()) return extension;
  }
  if (mime == QLatin1String("video/quicktime")) return QStringLiteral("mov");
  if (mime == QLatin1String("video/webm")) return QStringLiteral("webm");
  if (mime == QLatin1String("video/3gpp")) return QStringLiteral("3gp");
  return QStringLiteral("mp4");
}

QCoro::Task<std::optional<VideoInfo>> probeVideoBytes(VideoProber& prober, QByteArray bytes, QString prefix,
                                                      QString extension) {
  const QString folder = co_await appTempDirectory();
  // Probes that start in the same microsecond take the next free one.
  qint64 micros = std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  QString path;
  do {
    // The increment happens after the value is used, so a taken name leads to the next
    // microsecond; the limit below stops the counter before it could overflow.
    path = QStringLiteral("%1/%2%3.%4").arg(folder, prefix).arg(micros++).arg(extension);
  } while (QFile::exists(path) && micros < std::numeric_limits<qint64>::max());
  writePrivateFile(path, bytes);
  std::exception_ptr failure;
  std::optional<VideoInfo> facts;
  try {
    facts = co_await prober.probe(path);
  } catch (...) {
    // Held rather than left to propagate, so that the file is removed first.
    failure = std::current_exception();
  }
  QFile::remove(path);
  if (failure) std::rethrow_exception(failure);
  co_return facts;
}

}  // namespace velaro::app

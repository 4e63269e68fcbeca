/*
 * Gives the voice code its temporary folder, file extensions, time texts and the host's mute
 * state. An extension is sought in the clip's name, then by its MIME type, and ends at "m4a" when
 * neither helps. The mute check and the deletion keep their failures to themselves, so callers
 * need no handling of their own.
 */
#include "voice_files.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cmath>

#include "store/private_temp.h"

namespace velaro::app::voice {

QCoro::Task<QString> voiceTempDir() { co_return co_await appTempFolder(QStringLiteral("voice")); }


namespace {

QString extensionOfName(const QString& name) {
  // The extension becomes part of a file name, so path separators, spaces and long endings are
  // refused.
  static const QRegularExpression plain(QStringLiteral("^[a-z0-9]{1,5}$"));
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  // A dot at the very start or end marks no extension: ".mp3" and "clip." give an empty string,
  // while "Clip.MP3" goes on and gives "mp3".
  if (dot <= 0 || dot >= name.size() - 1) return {};
  const QString extension = name.mid(dot + 1).toLower();
  return plain.match(extension).hasMatch() ? extension : QString();
}

QString extensionOfMime(const QString& mime) {
  static const QList<std::pair<QStringList, QString>> table = {
      {{QStringLiteral("audio/mpeg"), QStringLiteral("audio/mp3")}, QStringLiteral("mp3")},
      {{QStringLiteral("audio/aac")}, QStringLiteral("aac")},
      {{QStringLiteral("audio/wav"), QStringLiteral("audio/x-wav"), QStringLiteral("audio/wave")},
       QStringLiteral("wav")},
      {{QStringLiteral("audio/ogg"), QStringLiteral("audio/opus")}, QStringLiteral("ogg")},
      {{QStringLiteral("audio/flac"), QStringLiteral("audio/x-flac")}, QStringLiteral("flac")},
      {{QStringLiteral("audio/aiff"), QStringLiteral("audio/x-aiff")}, QStringLiteral("aiff")},
  };
  const QString lower = mime.toLower();
  for (const auto& [types, extension] : table) {
    if (types.contains(lower)) return extension;
  }
  return QStringLiteral("m4a");
}

}  // namespace

QString audioFileExtension(const MediaInfo& media) {
  const QString byName = extensionOfName(media.name);
  return byName.isEmpty() ? extensionOfMime(media.mime) : byName;
}

QString formatVoiceDuration(qint64 ms) {
  // Rounding comes before the split into minutes and seconds, so the carry is right: 59 600 ms
  // becomes 60 s and shows "1:00", not "0:60".
  const auto seconds = static_cast<qint64>(std::llround(static_cast<double>(ms) / 1000.0));
  return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString voiceClipStamp(const QDateTime& localStart) {
  const QDate day = localStart.date();
  const QTime time = localStart.time();
  // Padding to two digits keeps the parts aligned: 5 March 2024 at 09:07:03 gives
  // "20240305_090703".
  const auto two = [](int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
  return QString::number(day.year()) + two(day.month()) + two(day.day()) + QLatin1Char('_') +
         two(time.hour()) + two(time.minute()) + two(time.second());
}

QCoro::Task<bool> mediaVolumeIsZero(HostChannels& channels) {
  try {
    const QVariant answer =
        co_await channels.channel(kAudioChannelName).invokeMethod(QStringLiteral("mediaVolume"), {});
    bool isNumber = false;
    // An answer that is no number converts to 0 as well, so the flag is needed to keep it from
    // reading as muted.
    const qlonglong volume = answer.toLongLong(&isNumber);
    co_return isNumber&& volume == 0;
  } catch (...) {
    // A host call that fails counts as not muted, and the caller sees no exception.
    co_return false;
  }
}

void deleteQuietly(const QString& path) {
  if (!path.isEmpty()) QFile::remove(path);
}

}  // namespace velaro::app::voice

#pragma once

#include <qcoro/qcorotask.h>

#include <QDateTime>
#include <QString>

#include "bindings/messaging_records.h"
#include "host_channels/host_channels.h"

// The voice clips' temporary folder and the small routines around clips.
namespace velaro::app::voice {

// The folder "voice" below the app's private temporary folder, created when
// missing; the start-up sweeps it with the rest.
QCoro::Task<QString> voiceTempDir();

// The extension a played copy of the clip gets: from its name when that has
// a short plain one, else from its MIME type, else "m4a".
QString audioFileExtension(const MediaInfo& media);
// "m:ss" of the duration rounded to whole seconds.
QString formatVoiceDuration(qint64 ms);
// The stamp of a clip's name: year, month, day, "_", hour, minute, second.
QString voiceClipStamp(const QDateTime& localStart);

inline const QString kAudioChannelName = QStringLiteral("sorvani/audio");
// Whether the host says the media volume is muted; no answer counts as no.
QCoro::Task<bool> mediaVolumeIsZero(HostChannels& channels);

// Deletes a file; every error is ignored.
void deleteQuietly(const QString& path);

}  // namespace velaro::app::voice

#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QString>

#include "platform/m4a_encoder.h"

namespace velaro::testing {

// The words espeak-ng speaks into the clip.
inline const QString kSpokenWords = QStringLiteral("hello world");

// A voice clip as the app sends one (AAC in M4A, through the host's
// encoder) of espeak-ng saying kSpokenWords, in the folder; its path.
// espeak-ng's voices are far from the speech PocketSphinx's model learnt:
// this voice at this pace is one it hears right.
inline QString spokenClip(const QString& folder) {
  const QString wav = QDir(folder).filePath(QStringLiteral("spoken.wav"));
  const QString clip = QDir(folder).filePath(QStringLiteral("voice_spoken.m4a"));
  QProcess espeak;
  espeak.start(QStringLiteral("espeak-ng"),
               {QStringLiteral("-v"), QStringLiteral("en-us+m1"), QStringLiteral("-s"), QStringLiteral("110"),
                QStringLiteral("-w"), wav, kSpokenWords});
  EXPECT_TRUE(espeak.waitForFinished(30000) && espeak.exitCode() == 0)
      << espeak.readAllStandardError().toStdString();
  host::encodeWavToM4a(wav, clip);
  return clip;
}

}  // namespace velaro::testing

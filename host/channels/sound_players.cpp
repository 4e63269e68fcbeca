/*
 * Finds the file for a sound name and owns the players that the output returns for it. Finished
 * one-shots stay in the list until the next playOneShot, so oneShotCount can include them.
 */
#include "channels/sound_players.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace velaro::host {

SoundPlayers::SoundPlayers(QString soundsFolder, SoundOutput& output)
    : folder_(std::move(soundsFolder)), output_(output) {}

SoundPlayers::~SoundPlayers() {
  stopRingLoop();
  for (auto& player : oneShots_) player->stop();
}

QString SoundPlayers::findSoundFile(const QString& name) const {
  static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_]+$"));
  if (!plainName.match(name).hasMatch()) return {};
  // For "ping" this tries ping.wav, then ping.m4a.
  for (const char* extension : {".wav", ".m4a"}) {
    const QString path = QDir(folder_).filePath(name + QLatin1String(extension));
    if (QFileInfo::exists(path)) return path;
  }
  return {};
}

void SoundPlayers::playOneShot(const QString& name) {
  std::erase_if(oneShots_, [](const auto& player) { return player->finished(); });
  const QString path = findSoundFile(name);
  if (path.isEmpty()) return;
  // A null player is not stored, so the loops over oneShots_ can dereference each element.
  if (auto player = output_.play(path, false)) oneShots_.push_back(std::move(player));
}

void SoundPlayers::startRingLoop() {
  // Stopping first also means that a missing file leaves ring_ null and ringing() false.
  stopRingLoop();
  const QString path = findSoundFile(kRingLoopSound);
  if (!path.isEmpty()) ring_ = output_.play(path, true);
}

void SoundPlayers::stopRingLoop() {
  if (!ring_) return;
  ring_->stop();
  ring_.reset();
}

}  // namespace velaro::host

/*
 * Reads a 16-bit PCM WAV by walking its RIFF chunks, remembering the format chunk and returning at
 * the first data chunk; anything malformed or in another encoding gives none.
 */
#include "platform/wav_reader.h"

#include <QFile>
#include <QtEndian>

namespace velaro::host {
namespace {

// Neither helper checks bounds; callers make sure the bytes exist.
quint16 le16(const QByteArray& bytes, qsizetype at) { return qFromLittleEndian<quint16>(bytes.constData() + at); }
quint32 le32(const QByteArray& bytes, qsizetype at) { return qFromLittleEndian<quint32>(bytes.constData() + at); }

}  // namespace

std::optional<PcmBuffer> readPcm16Wav(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = file.readAll();
  if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE") return std::nullopt;
  std::optional<PcmBuffer> format;
  for (qsizetype at = 12; at + 8 <= bytes.size();) {
    const QByteArray id = bytes.mid(at, 4);
    const qsizetype size = le32(bytes, at + 4);
    const qsizetype body = at + 8;
    // Compared by subtraction, so a chunk claiming more than the file holds is refused.
    if (size > bytes.size() - body) return std::nullopt;
    if (id == "fmt ") {
      if (size < 16 || le16(bytes, body) != 1 || le16(bytes, body + 14) != 16) return std::nullopt;
      format = PcmBuffer{{}, le32(bytes, body + 4), le16(bytes, body + 2)};
    } else if (id == "data") {
      if (!format || format->sampleRate == 0 || format->channels == 0 || size < 2) return std::nullopt;
      // Drops an odd last byte: 4,001 bytes give 4,000.
      format->samples = bytes.mid(body, size - size % 2);
      return format;
    }
    // Chunks are padded to even length: a 5-byte body at 20 puts the next header at 26.
    at = body + size + size % 2;
  }
  return std::nullopt;
}

}  // namespace velaro::host

#pragma once

#include <QByteArray>
#include <QtEndian>

namespace velaro::testing {

// A RIFF/WAVE file of 16-bit PCM around the interleaved little-endian samples.
inline QByteArray pcm16Wav(quint32 rate, quint16 channels, const QByteArray& samples) {
  QByteArray out("RIFF");
  const auto u32 = [&out](quint32 value) {
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
  };
  const auto u16 = [&out](quint16 value) {
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
  };
  u32(static_cast<quint32>(36 + samples.size()));
  out.append("WAVEfmt ");
  u32(16);
  u16(1);
  u16(channels);
  u32(rate);
  u32(rate * channels * 2);
  u16(static_cast<quint16>(channels * 2));
  u16(16);
  out.append("data");
  u32(static_cast<quint32>(samples.size()));
  return out + samples;
}

// A square wave of the given number of mono samples, switching every 20.
inline QByteArray squareWave(int count) {
  QByteArray samples(count * 2, '\0');
  for (int i = 0; i < count; ++i)
    qToLittleEndian<qint16>((i / 20) % 2 ? 8000 : -8000, samples.data() + i * 2);
  return samples;
}

}  // namespace velaro::testing

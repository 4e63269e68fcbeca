#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <string>
#include <type_traits>
#include <vector>

#include "bindings/secret_bytes.h"
#include "wire/codec.h"

namespace velaro::app {

// The app's side of every record and argument list: texts as QString, byte
// strings as QByteArray, secrets as SecretBytes. Lists are QList, except lists
// of move-only values (secrets), which Qt's shared lists cannot hold.
struct QtVocabulary {
  using String = QString;
  using Bytes = QByteArray;
  using Secret = SecretBytes;
  template <class T>
  using List = std::conditional_t<std::is_copy_constructible_v<T>, QList<T>, std::vector<T>>;
};

}  // namespace velaro::app

namespace velaro::wire {

// Texts cross as UTF-8 and are decoded strictly: malformed input is an error.
template <>
struct Coder<QString> {
  static std::size_t size(const QString& text) { return 4 + static_cast<std::size_t>(text.toUtf8().size()); }
  static void write(Writer& writer, const QString& text) {
    ByteStringCoder<QByteArray>::write(writer, text.toUtf8());
  }
  static QString read(Reader& reader) {
    const std::size_t start = reader.position();
    auto bytes = ByteStringCoder<QByteArray>::read_view(reader);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (decoder.hasError()) {
      throw DecodeError(DecodeError::Kind::invalid_utf8,
                        "invalid UTF-8 in the text at position " + std::to_string(start));
    }
    return text;
  }
};

template <>
struct Coder<QByteArray> : ByteStringCoder<QByteArray> {
  static QByteArray read(Reader& reader) {
    auto bytes = read_view(reader);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  }
};

template <>
struct Coder<app::SecretBytes> : ByteStringCoder<app::SecretBytes> {
  static app::SecretBytes read(Reader& reader) {
    auto bytes = read_view(reader);
    return app::SecretBytes::copyOf(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  }
};

template <class T>
struct Coder<QList<T>> : ListCoder<QList<T>> {};

}  // namespace velaro::wire

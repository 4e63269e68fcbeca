#include "models/base64url.h"

namespace velaro::app::models {

QByteArray toBase64Url(QByteArrayView bytes) {
  // Encoded straight from the caller's bytes, which may be a secret: no copy
  // of them is left behind unwiped.
  return QByteArray::fromRawData(bytes.data(), bytes.size())
      .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

std::optional<QByteArray> fromBase64Url(QByteArrayView text) {
  QByteArray padded = text.toByteArray();
  while (padded.size() % 4 != 0) padded.append('=');
  auto decoded = QByteArray::fromBase64Encoding(
      padded, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
  if (decoded.decodingStatus != QByteArray::Base64DecodingStatus::Ok) return std::nullopt;
  return std::move(decoded.decoded);
}

}  // namespace velaro::app::models

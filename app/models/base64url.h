#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace velaro::app::models {

// Base64url without "=" padding, as the persisted records and gids write bytes.
QByteArray toBase64Url(QByteArrayView bytes);
// Pads the text with "=" to a multiple of four and decodes it; none when it
// does not decode (so a length of 1 modulo 4 never does).
std::optional<QByteArray> fromBase64Url(QByteArrayView text);

}  // namespace velaro::app::models

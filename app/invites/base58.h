#pragma once

#include <QByteArrayView>
#include <QString>

namespace velaro::app::invites {

// Base58 with the Bitcoin alphabet; each leading zero byte becomes a "1".
QString base58Encode(QByteArrayView bytes);

}  // namespace velaro::app::invites

#pragma once

#include <QByteArray>
#include <QString>

#include "chat/avatars.h"

namespace velaro::app {

// The saved image of an invite: its QR code with the avatar over the
// centre and the name below, on white, as PNG bytes. Throws StateError when
// the text does not encode.
QByteArray renderQrPng(const QString& uri, const QString& name, const chat::AvatarFace& avatar);

}  // namespace velaro::app

#pragma once

#include <QString>

namespace velaro::app {

// The lower-cased text after the name's last "."; empty without a dot or
// when the name ends with it (".profile" gives "profile").
QString fileExtension(const QString& name);

// A name that is safe as one entry of a folder, made from a name a peer
// sent: separators, reserved characters and control characters become "_",
// white space is trimmed, an empty name, "." and ".." become "file", device
// names of other systems get a leading "_", and a name over 120 characters
// keeps its first 100 and its extension.
QString safeFileName(const QString& name);

}  // namespace velaro::app

#pragma once

#include <QString>
#include <QtGlobal>

// Message ids: 48 bits of Unix milliseconds, then random bits with the version
// and variant of a UUIDv7, as 36 lower-case characters. Ids made in later
// milliseconds sort after earlier ones as text.
namespace velaro::app {

QString uuidV7(qint64 nowMs);

// Whether the text has the exact form uuidV7 makes. Received ids that become
// keys of stored records are held to it.
bool isUuidV7Text(const QString& text);

}  // namespace velaro::app

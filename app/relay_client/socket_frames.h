#pragma once

#include <nlohmann/json.hpp>

#include <QString>
#include <QStringList>

// Reading and logging the relay socket's frames.
namespace velaro::app {

// The text under the key, or empty when it is absent or not a text.
QString frameText(const nlohmann::json& frame, const char* key);
// The "sid" texts of the objects in the list under the key.
QStringList frameSids(const nlohmann::json& frame, const char* key);
// "[a, b]"
QString logList(const QStringList& items);
// The log line of a received frame, empty for frames that are not logged.
QString frameLogLine(const QString& type, const nlohmann::json& frame);

}  // namespace velaro::app

#pragma once

#include <QString>
#include <exception>

// Diagnostic lines: the debug console only, never a file. Nothing secret goes
// into a line, and identifiers are cut with logSid.
namespace velaro::app {

// Writes "[relay] " + text as one line.
void relayLog(const QString& text);
// Whether relayLog writes anything: lines made for every received item are
// only put together when it does.
bool relayLogOn();

// The failure's type name, ": " and the first line of its text, a line of
// more than 200 characters cut to 200 and "…".
QString logErr(const std::exception& failure);
QString logErr(const std::exception_ptr& failure);
// The failure's type name alone, for lines that carry no text.
QString logType(const std::exception_ptr& failure);

// "-" for none, an id of up to 8 characters as it is, else its first 8: for
// SIDs, identity ids and gids alike.
QString logSid(const QString& id);

}  // namespace velaro::app

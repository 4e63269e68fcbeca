#pragma once

#include <QString>
#include <exception>

#include "runtime/errors.h"

// The one mapping from a caught failure to the text the user sees.
namespace velaro::app {

// The empty text for no failure; the network text for a connection failure;
// otherwise the failure's own message, or its text form without a leading
// "…Exception:" or "Error:".
QString errorText(const std::exception_ptr& failure);

// errorText's text before its translation, for a record that shows it later
// in the language of that time through t: the table key where the failure
// comes from one (the network, a full disk, a keyed refusal), else the text.
QString errorKey(const std::exception_ptr& failure);

// A refusal whose reason is the text of a table key, the key kept with it.
StateError refusal(const QString& key);

// "网络连接失败，请稍后再试" while the device has a connection, "网络发送失败" while it has none.
QString networkErrorText();

// Whether the text names a network failure anywhere.
bool looksLikeNetworkError(const QString& text);

// The network text in place of a text that is, or contains, a network failure.
QString friendlyMessage(const QString& text);

// A no-network refusal, a transport failure, a time-out, or a failure whose
// text looks like a network one.
bool isConnectionError(const std::exception_ptr& failure);

}  // namespace velaro::app

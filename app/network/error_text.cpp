/*
 * Turns a caught failure into display text, or into the key that is translated later; both go
 * through failureText and differ only in its flag. A full disk is tested first, then a connection
 * failure, and only then the failure's own type, so these two explanations win over a more
 * detailed message. Types are found by dynamic_cast, with a text search as the fallback for
 * network failures. The network wording depends on the connection state at the moment of the call.
 */
#include "network/error_text.h"

#include <nlohmann/json.hpp>

#include <QRegularExpression>
#include <filesystem>
#include <stdexcept>

#include "bindings/core_exceptions.h"
#include "l10n/localisation.h"
#include "models/json_error.h"
#include "network/displayed_failure.h"
#include "network/network_status.h"
#include "network/storage_failure.h"
#include "network/transport_errors.h"
#include "runtime/errors.h"

namespace velaro::app {
namespace {

const QString kOnlineNetworkText = QStringLiteral("网络连接失败，请稍后再试");
const QString kOfflineNetworkText = QStringLiteral("网络发送失败");

// Matches anywhere in the text and minds the case, so a class name that textForm puts in front
// counts as well.
const QRegularExpression& networkPattern() {
  static const QRegularExpression pattern(QStringLiteral(
      "SocketException|Failed host lookup|HandshakeException|WebSocketException|ClientException|"
      "Connection (refused|reset|closed|timed out)|Network is unreachable|No route to host|TimeoutException"));
  return pattern;
}

// The text form a reader knows: "<class>: <message>" for the app's failures.
QString textForm(const std::exception& failure) {
  if (const auto* shown = dynamic_cast<const BindingsFailure*>(&failure)) {
    return QString::fromLatin1(shown->className()) + QStringLiteral(": ") + shown->message();
  }
  return QString::fromUtf8(failure.what());
}

// "FormatException: bad" becomes "bad", while "ParseError: bad" stays whole, as "Error" matches
// only at the very start.
QString withoutTypePrefix(const QString& text) {
  static const QRegularExpression prefix(QStringLiteral("^(\\w*Exception|Error)\\s*:?\\s*"));
  QString out = text;
  const auto match = prefix.match(out);
  if (match.hasMatch()) out.remove(0, match.capturedLength());
  return out;
}

bool isConnectionFailure(const std::exception& failure) {
  // The text alone would not do: "HttpException", for one, is not among the pattern's words.
  if (dynamic_cast<const NoNetworkException*>(&failure) || dynamic_cast<const NetworkIoError*>(&failure) ||
      dynamic_cast<const TimeoutException*>(&failure)) {
    return true;
  }
  // Kept out of the text search, since a file error's text may quote a path or a system message
  // that happens to match.
  if (dynamic_cast<const std::filesystem::filesystem_error*>(&failure)) return false;
  return looksLikeNetworkError(textForm(failure));
}

// A table key comes out as it is when keyed, else as its text.
QString shownAs(const QString& key, bool keyed) { return keyed ? key : t(key); }

QString networkErrorKey() {
  return NetworkStatus::instance().online() ? kOnlineNetworkText : kOfflineNetworkText;
}

QString textOf(const std::exception& failure, bool keyed) {
  if (isConnectionFailure(failure)) return shownAs(networkErrorKey(), keyed);
  if (const auto* shown = dynamic_cast<const DisplayedFailure*>(&failure)) return shown->displayText();
  if (const auto* refusal = dynamic_cast<const StateError*>(&failure)) {
    // refusal stores the translated message and its key together; a StateError without a key gives
    // its message in both modes.
    return keyed && !refusal->key().isEmpty() ? refusal->key() : refusal->message();
  }
  if (const auto* argument = dynamic_cast<const std::invalid_argument*>(&failure)) {
    const QString message = QString::fromUtf8(argument->what());
    return message.isEmpty() ? QStringLiteral("Invalid argument") : message;
  }
  if (const auto* file = dynamic_cast<const std::filesystem::filesystem_error*>(&failure)) {
    // The code's own message is preferred, as what() may add file paths.
    const QString system = QString::fromStdString(file->code().message());
    return system.isEmpty() ? QString::fromUtf8(file->what()) : system;
  }
  if (dynamic_cast<const nlohmann::json::exception*>(&failure) ||
      dynamic_cast<const models::JsonError*>(&failure)) {
    return shownAs(QStringLiteral("格式不对"), keyed);
  }
  return withoutTypePrefix(textForm(failure));
}

QString failureText(const std::exception_ptr& failure, bool keyed) {
  if (!failure) return {};
  // Has to come before textOf, which would show a full disk as the raw message of the file system
  // or database.
  if (isStorageFull(failure)) return shownAs(storageFullKey(), keyed);
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return textOf(e, keyed);
  } catch (const QString& text) {
    return looksLikeNetworkError(text) ? shownAs(networkErrorKey(), keyed) : text;
  } catch (...) {
    return QStringLiteral("unknown failure");
  }
}

}  // namespace

QString networkErrorText() { return t(networkErrorKey()); }

bool looksLikeNetworkError(const QString& text) { return networkPattern().match(text).hasMatch(); }

QString friendlyMessage(const QString& text) {
  if (looksLikeNetworkError(text)) return networkErrorText();
  // A longer text is cut down to the network sentence it contains, even if the connection state
  // has changed since it was made.
  for (const QString& key : {kOfflineNetworkText, kOnlineNetworkText}) {
    const QString network = t(key);
    if (text != network && text.contains(network)) return network;
  }
  return text;
}

bool isConnectionError(const std::exception_ptr& failure) {
  if (!failure) return false;
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return isConnectionFailure(e);
  } catch (const QString& text) {
    return looksLikeNetworkError(text);
  } catch (...) {
    return false;
  }
}

QString errorText(const std::exception_ptr& failure) { return failureText(failure, false); }

QString errorKey(const std::exception_ptr& failure) { return failureText(failure, true); }

StateError refusal(const QString& key) { return StateError(t(key), key); }

}  // namespace velaro::app

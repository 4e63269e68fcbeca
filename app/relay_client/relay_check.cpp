/*
 * Turns a relay reply outside the success range into a RelayException. readErrorBody collects what
 * it can from the JSON body and never fails on a malformed one, so that the status always reaches
 * the caller.
 */
#include <nlohmann/json.hpp>

#include <QString>

#include "relay_client/relay_client.h"
#include "relay_client/relay_exception.h"

namespace velaro::app {
namespace {

// What an error body gives, read in order until the first value that is
// missing where it is required or of another type.
struct ErrorBody {
  std::optional<qint64> currentEpoch;
  std::optional<QString> callId;
  std::optional<QString> code;
  QString message;
};

ErrorBody readErrorBody(const QByteArray& body) {
  ErrorBody out;
  const QString text = QString::fromUtf8(body);
  // fromUtf8 replaces malformed bytes instead of failing, so encoding the text again then gives
  // other bytes than came in.
  if (text.toUtf8() != body) return out;  // not strict UTF-8
  // With exceptions turned off, bad JSON gives a discarded value; an empty body ends the same way.
  const auto json = nlohmann::json::parse(body.toStdString(), nullptr, false);
  if (json.is_discarded() || !json.is_object()) return out;
  if (const auto epoch = json.find("current_epoch"); epoch != json.end()) {
    if (!epoch->is_number_integer()) return out;
    out.currentEpoch = epoch->get<qint64>();
  }
  if (const auto call = json.find("call_id"); call != json.end()) {
    // Earlier finds are kept: {"current_epoch": 8, "call_id": 5} gives epoch 8, but neither a call
    // id nor a code.
    if (!call->is_string()) return out;
    out.callId = QString::fromStdString(call->get<std::string>());
  }
  const auto error = json.find("error");
  if (error == json.end() || !error->is_object()) return out;
  if (const auto code = error->find("code"); code != error->end()) {
    if (!code->is_string()) return out;
    out.code = QString::fromStdString(code->get<std::string>());
  }
  if (const auto message = error->find("message"); message != error->end()) {
    if (!message->is_string()) return out;
    out.message = QString::fromStdString(message->get<std::string>());
  }
  return out;
}

}  // namespace

void checkRelayReply(const RelayReply& reply) {
  if (reply.status >= 200 && reply.status <= 299) return;
  ErrorBody body = readErrorBody(reply.body);
  // A 503 with an empty body gets the code "http_503" and an empty message.
  throw RelayException(reply.status, body.code.value_or(QStringLiteral("http_%1").arg(reply.status)),
                       std::move(body.message), reply.retryAfter, body.currentEpoch, std::move(body.callId));
}

}  // namespace velaro::app

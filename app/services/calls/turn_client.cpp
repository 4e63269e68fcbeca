/*
 * Fetches a call's TURN servers with a signed POST to the relay and turns the JSON answer into
 * IceServer entries. RelayTurnClient::fetch signs, sends and checks the status, then hands the
 * body to parseIceServers, where one malformed entry voids the whole list. A refused or unusable
 * answer leaves as a TurnException that carries the relay's own error code, an "http_" fallback or
 * "bad_response".
 */
#include "services/calls/turn_client.h"

#include <QStringDecoder>
#include <memory>
#include <nlohmann/json.hpp>

#include "relay_client/relay_client.h"
#include "relay_client/request_signer.h"
#include "runtime/log.h"

namespace velaro::app::calls {

namespace {

const QString turnPath = QStringLiteral("/v1/turn");

// A text or absent; anything else spoils the whole answer.
bool readOptionalText(const nlohmann::json& entry, const char* key, std::optional<QString>& into) {
  const auto found = entry.find(key);
  if (found == entry.end()) return true;
  // A JSON null is present but is no string, so it spoils the answer just as a number does.
  if (!found->is_string()) return false;
  into = QString::fromStdString(found->get<std::string>());
  return true;
}

// One text or a list of texts; other values give no URLs.
bool readTurnUrls(const nlohmann::json& value, QStringList& into) {
  if (value.is_string()) {
    into.append(QString::fromStdString(value.get<std::string>()));
  } else if (value.is_array()) {
    for (const nlohmann::json& url : value) {
      if (!url.is_string()) return false;
      into.append(QString::fromStdString(url.get<std::string>()));
    }
  }
  return true;
}

// Takes error.code from a JSON body of that shape and falls back to the status: a 503 with an HTML
// page gives "http_503". The parse is told not to throw, so a broken body becomes a discarded
// value that fails is_object().
QString turnErrorCode(int status, const QByteArray& body) {
  const nlohmann::json json = nlohmann::json::parse(body.toStdString(), nullptr, false);
  if (json.is_object()) {
    const auto error = json.find("error");
    if (error != json.end() && error->is_object()) {
      const auto code = error->find("code");
      if (code != error->end() && code->is_string()) return QString::fromStdString(code->get<std::string>());
    }
  }
  return QStringLiteral("http_") + QString::number(status);
}

}  // namespace

TurnException::TurnException(int status, QString code)
    : BindingsFailure("TurnException", QString::number(status) + QLatin1Char(' ') + code),
      status_(status),
      code_(std::move(code)) {}

std::optional<QList<IceServer>> parseIceServers(const QByteArray& body) {
  // Stateless makes a UTF-8 sequence cut off at the end of the body count as an error instead of
  // waiting for more input.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = decoder(body);
  if (decoder.hasError()) return std::nullopt;
  const nlohmann::json json = nlohmann::json::parse(text.toStdString(), nullptr, false);
  if (!json.is_object()) return std::nullopt;
  const auto list = json.find("ice_servers");
  if (list == json.end() || !list->is_array()) return std::nullopt;
  QList<IceServer> servers;
  for (const nlohmann::json& entry : *list) {
    if (!entry.is_object()) return std::nullopt;
    IceServer server;
    const auto urls = entry.find("urls");
    if (urls != entry.end() && !readTurnUrls(*urls, server.urls)) return std::nullopt;
    if (!readOptionalText(entry, "username", server.username)) return std::nullopt;
    if (!readOptionalText(entry, "credential", server.credential)) return std::nullopt;
    // An entry without URLs is left out rather than refused, so the result can be an empty list,
    // which fetch() rejects.
    if (!server.urls.isEmpty()) servers.append(std::move(server));
  }
  return servers;
}

QCoro::Task<QList<IceServer>> RelayTurnClient::fetch(DeviceKeys device, QString sid) {
  const RequestSigner signer =
      deviceKeySigner(std::make_shared<const SecretBytes>(SecretBytes::copyOf(device.dk_seed.view())));
  const QString method = QStringLiteral("POST");
  QCoro::Task<HttpHeaders> signing = relay_.signedHeaders(sid, method, turnPath, {}, signer);
  HttpHeaders headers = co_await std::move(signing);
  QCoro::Task<RelayReply> sending =
      relay_.send(method.toLatin1(), turnPath, std::nullopt, std::move(headers));
  const RelayReply reply = co_await std::move(sending);
  if (reply.status < 200 || reply.status > 299) {
    throw TurnException(reply.status, turnErrorCode(reply.status, reply.body));
  }
  std::optional<QList<IceServer>> servers = parseIceServers(reply.body);
  // The status here is a successful one, so the text reads, for example, "200 bad_response".
  if (!servers || servers->isEmpty()) throw TurnException(reply.status, QStringLiteral("bad_response"));
  relayLog(QStringLiteral("  turn: %1 ice server(s)").arg(servers->size()));
  co_return std::move(*servers);
}

}  // namespace velaro::app::calls

#pragma once

#include <nlohmann/json.hpp>

#include <QList>
#include <QString>
#include <cstddef>
#include <deque>
#include <memory>
#include <vector>

#include "network/transport_errors.h"
#include "relay_client/http_transport.h"
#include "relay_client/one_shot.h"
#include "relay_client/ws_link.h"

// Transports whose far side the test plays.
namespace velaro::app::testing {

// Records every request; each is answered by the test or left hanging.
class FakeHttpTransport final : public HttpTransport {
 public:
  struct Pending {
    HttpRequest request;
    OneShot<HttpAnswer> answer;
    bool aborted = false;
  };

  std::unique_ptr<HttpExchange> start(const HttpRequest& request) override;

  // Answers the next request that has not been answered yet.
  void answerNext(int status, QByteArray body = "{}", QByteArray retryAfter = {});
  // The relay drops its connections: every request from the first'th started
  // on not answered yet fails as a lost connection, so that the work waiting
  // for it ends (also those that a test took out of `requests`).
  void hangUp(std::size_t first = 0);
  std::size_t startedCount() const { return started_.size(); }
  // Every request from the first'th started on and not answered yet, also
  // those a test took out of `requests`.
  std::vector<std::shared_ptr<Pending>> unanswered(std::size_t first = 0) const;
  Pending& last() { return *requests.back(); }

  std::vector<std::shared_ptr<Pending>> requests;
  // Answers given to requests as they start, in order, before answerNext.
  std::deque<HttpAnswer> scripted;

 private:
  std::vector<std::weak_ptr<Pending>> started_;
};

// One link as the relay's side sees it.
struct FakeLink {
  WsLinkEvents events;
  QUrl url;
  bool open = false;
  bool destroyed = false;
  QStringList sent;

  // The relay's side of the events.
  void accept();
  void receive(const nlohmann::json& frame);
  void closeFromRelay(int code, const QString& reason = {});
  void refuse(const QString& error);

  // Sent frames, parsed.
  std::vector<nlohmann::json> frames() const;
  // Sent frames of this type.
  std::vector<nlohmann::json> framesOf(const std::string& type) const;
};

class FakeWsConnector final : public WsConnector {
 public:
  std::unique_ptr<WsLink> create(WsLinkEvents events) override;
  FakeLink& last() { return *links.back(); }
  std::vector<std::shared_ptr<FakeLink>> links;
};

}  // namespace velaro::app::testing

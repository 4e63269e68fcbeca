#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace velaro::relay_client {

using Json = nlohmann::json;

// No answer within the request's limit.
class RequestTimeout : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct HttpReply {
  int status = 0;
  std::multimap<std::string, std::string> headers;  // lower-case names
  std::string body;

  std::optional<std::string> header(const std::string& lower_name) const;
  // The body as JSON (a parse failure throws).
  Json json() const;
  // The "error"."code" of an error body, or "" when there is none.
  std::string error_code() const;
};

// A blocking HTTPS/1.1 client of one host that trusts only the given CA and
// keeps its connection alive between requests.
class HttpsClient {
 public:
  HttpsClient(std::string host, std::uint16_t port, const std::filesystem::path& ca_file);
  ~HttpsClient();
  HttpsClient(const HttpsClient&) = delete;
  HttpsClient& operator=(const HttpsClient&) = delete;

  using Headers = std::vector<std::pair<std::string, std::string>>;

  // Throws RequestTimeout when the limit passes, std::runtime_error on a
  // transport failure.
  HttpReply request(const std::string& method, const std::string& target, const std::string& body = {},
                    const Headers& headers = {}, std::chrono::milliseconds limit = std::chrono::seconds(15));

  // Writes the bytes as they are, in one write (requests one right after
  // another), and reads that many answers from the same connection.
  std::vector<HttpReply> pipelined(const std::string& bytes, std::size_t answers,
                                   std::chrono::milliseconds limit = std::chrono::seconds(15));

  // A request to a full https URL of the same host and port.
  HttpReply request_url(const std::string& method, const std::string& url, const std::string& body = {},
                        const Headers& headers = {});

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace velaro::relay_client

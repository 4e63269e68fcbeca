#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace velaro::relay {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// One HTTP request as the handlers see it; header names are lower case.
struct Request {
  std::string method;
  std::string path;
  std::string query;
  std::multimap<std::string, std::string> headers;
  std::string body;
  std::string peer;  // the client's address

  // The value of a header that appears at most once; an ApiError for a
  // repeated one, so that no check can be fooled by a second copy.
  std::optional<std::string> header(const std::string& lower_name) const;
  std::optional<std::string> query_param(const std::string& name) const;
};

// One answer. A file answer streams its files, one after the other, as the
// body.
struct Response {
  int status = 200;
  std::string content_type = "application/json; charset=utf-8";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<std::filesystem::path> files;

  static Response json(int status, const OrderedJson& value);
  static Response ok() { return json(200, OrderedJson::object()); }
};

}  // namespace velaro::relay

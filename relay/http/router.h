#pragma once

#include <functional>
#include <string>
#include <vector>

#include "http/message.h"

namespace velaro::relay {

// The values of the ":name" segments of a route, in path order.
using PathParams = std::vector<std::string>;
using Handler = std::function<Response(const Request&, const PathParams&)>;

// Maps method and path to a handler. Patterns are "/"-separated segments;
// a segment starting with ":" matches any one non-empty segment.
class Router {
 public:
  void add(std::string method, const std::string& pattern, Handler handler);

  // The handler's answer; 404 "not_found" for an unknown path, 405
  // "method_not_allowed" for a known path with another method. An ApiError
  // becomes its answer, any other failure a 500 "internal".
  Response route(const Request& request) const;

 private:
  struct Route {
    std::string method;
    std::vector<std::string> segments;
    Handler handler;
  };
  std::vector<Route> routes_;
};

std::vector<std::string> split_path(const std::string& path);

}  // namespace velaro::relay

/*
 * Dispatches a request to the first registered route that fits its path and method, and turns
 * exceptions into answers. Patterns and request paths go through the same split_path, so they are
 * compared segment by segment. Registration order decides between routes that both fit.
 */
#include "http/router.h"

#include <algorithm>
#include <iostream>

#include "http/api_error.h"

namespace velaro::relay {
namespace {

// After a false result params may hold leftovers, so it counts only when this returns true.
bool matches(const std::vector<std::string>& pattern, const std::vector<std::string>& path, PathParams& params) {
  if (pattern.size() != path.size()) return false;
  params.clear();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i].starts_with(':')) {
      params.push_back(path[i]);
    } else if (pattern[i] != path[i]) {
      return false;
    }
  }
  return true;
}

}  // namespace

// Empty segments are kept: "/a/" gives "a" and "", and "/" gives one empty segment. Text without a
// leading slash gives none.
std::vector<std::string> split_path(const std::string& path) {
  std::vector<std::string> out;
  if (!path.starts_with('/')) return out;
  std::size_t start = 1;
  while (start <= path.size()) {
    const auto slash = path.find('/', start);
    const auto end = slash == std::string::npos ? path.size() : slash;
    out.push_back(path.substr(start, end - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return out;
}

void Router::add(std::string method, const std::string& pattern, Handler handler) {
  routes_.push_back({std::move(method), split_path(pattern), std::move(handler)});
}

Response Router::route(const Request& request) const {
  const auto segments = split_path(request.path);
  bool path_known = false;
  PathParams params;
  for (const auto& route : routes_) {
    if (!matches(route.segments, segments, params)) continue;
    // Skipped before path_known is set, so an empty parameter alone leads to 404 and not 405.
    if (std::find(params.begin(), params.end(), std::string()) != params.end()) continue;
    path_known = true;
    if (route.method != request.method) continue;
    try {
      // ApiError is itself a std::exception, so its catch must come first.
      return route.handler(request, params);
    } catch (const ApiError& error) {
      return error.response();
    } catch (const std::exception& error) {
      std::cerr << "sorvani-relay: " << request.method << " " << request.path << " failed: " << error.what() << "\n";
      return error_response(500, "internal", "the relay failed to handle the request");
    }
  }
  if (path_known) return error_response(405, "method_not_allowed", request.method + " is not allowed here");
  return error_response(404, "not_found", "no such endpoint");
}

}  // namespace velaro::relay

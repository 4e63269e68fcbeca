#include "api/routes.h"
#include "http/json_input.h"
#include "services/sweeper.h"

// The fault-injection control, registered only with --test-faults; also a
// way to run the sweeper at once and to forget the rate limits, so that
// expiry and limits can be tested without waiting for their timers.
namespace velaro::relay {

void add_fault_routes(RelayContext& ctx) {
  ctx.router.add("POST", "/test/faults", [&ctx](const Request& request, const PathParams&) {
    ctx.faults.configure(json_input::parse_object(request.body));
    return Response::ok();
  });
  // Lets a test wait until a request has reached the relay and taken its fault.
  ctx.router.add("GET", "/test/faults", [&ctx](const Request&, const PathParams&) {
    return Response::json(200, OrderedJson{{"http_armed", ctx.faults.armed_http()},
                                           {"slow_seats_armed", ctx.faults.armed_slow_seats()}});
  });
  ctx.router.add("DELETE", "/test/faults", [&ctx](const Request&, const PathParams&) {
    ctx.faults.clear();
    return Response::ok();
  });
  ctx.router.add("DELETE", "/test/rate-limits", [&ctx](const Request&, const PathParams&) {
    ctx.post_limits.clear();
    ctx.login_limits.clear();
    ctx.call_open_limits.clear();
    ctx.seat_limits.clear();
    return Response::ok();
  });
  ctx.router.add("POST", "/test/sweep", [&ctx](const Request&, const PathParams&) {
    sweep(ctx);
    return Response::ok();
  });
}

}  // namespace velaro::relay

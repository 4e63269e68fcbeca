/*
 * Starts the relay: parses the command line, raises the descriptor limit, builds the context and
 * the server, adds the routes and then runs the network loop until it stops. The order matters,
 * because the Server constructor already binds and listens while connections are first accepted in
 * run(), after the routes are in place. Exit status 2 means a bad command line, 1 a failure while
 * starting or running.
 */
#include <sys/resource.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "api/routes.h"
#include "net/server.h"
#include "relay_context.h"
#include "settings.h"

namespace {

using namespace velaro::relay;

void write_ready_file(const std::filesystem::path& file, std::uint16_t port) {
  std::filesystem::path temporary = file;
  temporary += ".tmp";
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << port << "\n";
    if (!out.flush()) throw std::runtime_error("cannot write " + temporary.string());
  }
  // The rename puts the finished file in place in one step, so a process polling for it never
  // reads a half-written port. The inner block has closed the stream by then.
  std::filesystem::rename(temporary, file);
}

// Every connection is a descriptor, and the soft limit most systems start
// processes with (1024) would refuse connections long before the cap.
void allow_descriptors_for(std::size_t connections) {
  // The database, blob files and listening sockets besides.
  const rlim_t wanted = static_cast<rlim_t>(connections) + 256;
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= wanted) return;
  // An unprivileged process can raise its soft limit only up to the hard one. With 10000
  // connections, wanted is 10256; a hard limit of 4096 gives 4096 and the warning below.
  limit.rlim_cur = std::min(wanted, limit.rlim_max);
  setrlimit(RLIMIT_NOFILE, &limit);
  if (limit.rlim_cur < wanted) {
    std::cerr << "sorvani-relay: only " << limit.rlim_cur << " descriptors are allowed, fewer than "
              << connections << " connections need\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine command_line;
  try {
    command_line = parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const std::invalid_argument& error) {
    std::cerr << "sorvani-relay: " << error.what() << "\n";
    return 2;
  }
  if (command_line.help) {
    std::cout << help_text();
    return 0;
  }
  allow_descriptors_for(command_line.settings.max_connections);
  try {
    RelayContext ctx(std::move(command_line.settings));
    Server server(ctx);
    add_all_routes(ctx);
    std::cerr << "sorvani-relay: listening on " << ctx.settings.listen_address << ":" << server.port()
              << (ctx.faults_enabled() ? " (fault injection enabled)" : "") << "\n";
    // The port is already listening here, so a client that connects on seeing the file waits in
    // the backlog until run() accepts it.
    if (!ctx.settings.ready_file.empty()) write_ready_file(ctx.settings.ready_file, server.port());
    server.run();
  } catch (const std::exception& error) {
    std::cerr << "sorvani-relay: " << error.what() << "\n";
    return 1;
  }
  return 0;
}

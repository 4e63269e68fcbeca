/*
 * Runs the built relay through a shell and checks its exit code and printed text. The command
 * lines here are meant to end by themselves: with 0 after help, 2 for bad arguments and 1 when the
 * start fails. run_relay() collects both results for the tests.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>
#include "support/build_paths.h"

namespace VELARO_FILE_SCOPE {

struct RelayRun {
  int exit_code;
  std::string output;
};

RelayRun run_relay(const std::string& args) {
  // popen() passes on standard output only, so error messages are merged into it. The shell splits
  // args into words.
  const std::string command = std::string(velaro::testing::relayBinary()) + " " + args + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string output;
  std::array<char, 4096> chunk{};
  // A line longer than 4095 characters arrives in several pieces, which are joined here.
  while (pipe != nullptr && std::fgets(chunk.data(), static_cast<int>(chunk.size()), pipe) != nullptr) {
    output += chunk.data();
  }
  const int status = pipe != nullptr ? ::pclose(pipe) : -1;
  // A relay ended by a signal, or a pipe that never opened, gives -1, which matches no expected
  // code.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST(CommandLineTest, HelpDocumentsEveryFlag) {
  const RelayRun run = run_relay("--help");
  EXPECT_EQ(run.exit_code, 0);
  for (const char* flag : {"--data-dir", "--cert", "--key", "--listen", "--port", "--ready-file", "--public-host",
                           "--threads", "--max-connections", "--max-connections-per-address", "--login-deadline-ms",
                           "--posts-per-minute", "--logins-per-minute", "--clock-window", "--clock-offset", "--blob-ttl",
                           "--moment-ttl", "--transfer-ttl", "--retention", "--turn-url", "--turn-secret-file",
                           "--turn-secret", "--turn-ttl", "--no-translate", "--test-faults", "--verbose", "--help"}) {
    EXPECT_NE(run.output.find(flag), std::string::npos) << flag;
  }
}

TEST(CommandLineTest, BadArgumentsAreNamed) {
  // Each command line is paired with the flag its message must name. Port 70000 exceeds the
  // highest possible, 65535, and the last line stops where --threads needs its value.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"--port 70000 --data-dir d --cert c --key k", "--port"},
      {"--data-dir d --cert c --key k --bogus", "--bogus"},
      {"--cert c --key k", "--data-dir"},
      {"--data-dir d --cert c --key k --turn-secret-file /nonexistent/secret", "--turn-secret-file"},
      {"--data-dir d --cert c --key k --public-host a/b", "--public-host"},
      {"--data-dir d --threads", "--threads"},
  };
  for (const auto& [args, named] : cases) {
    const RelayRun run = run_relay(args);
    EXPECT_EQ(run.exit_code, 2) << args;
    EXPECT_NE(run.output.find(named), std::string::npos) << args << ": " << run.output;
  }
}

TEST(CommandLineTest, AMissingCertificateEndsTheStartWithAMessage) {
  const std::string dir = ::testing::TempDir() + "relay-no-cert";
  // The arguments are well formed and only the files are absent, hence exit code 1 and not 2.
  const RelayRun run = run_relay("--data-dir " + dir + " --cert /nonexistent/cert.pem --key /nonexistent/key.pem");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.output.find("sorvani-relay:"), std::string::npos);
}

}  // namespace

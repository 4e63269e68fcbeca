#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "test_certificate.h"

namespace velaro::relay_client {

// A sorvani-relay started for a test: a fresh data folder, a certificate made
// for the run and a free loopback port. Stops the relay when destroyed.
class RelayProcess {
 public:
  struct Options {
    std::vector<std::string> extra_args;  // for example {"--test-faults"}
    std::chrono::milliseconds start_limit{10000};
  };

  RelayProcess(const std::filesystem::path& binary, Options options);
  RelayProcess(const RelayProcess&) = delete;
  RelayProcess& operator=(const RelayProcess&) = delete;
  ~RelayProcess();

  std::uint16_t port() const { return port_; }
  pid_t pid() const { return pid_; }
  const std::filesystem::path& ca_file() const { return certificate_.ca_file; }
  const std::filesystem::path& data_dir() const { return data_dir_; }

  // SIGKILL, as a crash would end it; then start again on the same port and data.
  void crash_and_restart();
  // SIGTERM and wait for the exit.
  void stop();
  // After stop: start again on the same port and data.
  void restart();

 private:
  void start(std::uint16_t port);
  void kill_with(int signal);

  std::filesystem::path binary_;
  Options options_;
  std::filesystem::path folder_;
  std::filesystem::path data_dir_;
  TestCertificate certificate_;
  pid_t pid_ = -1;
  std::uint16_t port_ = 0;
};

}  // namespace velaro::relay_client

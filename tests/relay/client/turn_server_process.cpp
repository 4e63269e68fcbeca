#include "turn_server_process.h"

#include <arpa/inet.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <random>
#include <stdexcept>
#include <vector>

#include "support/die_with_parent.h"

namespace velaro::relay_client {

namespace {

// A loopback port that is free for both TCP and UDP right now.
std::uint16_t freeTurnPort() {
  // Port 0 lets the kernel pick a TCP port, and getsockname() writes its number into the address
  // that UDP then tries. The TCP socket stays open meanwhile to hold the number. If UDP is taken,
  // the next round starts with a new port.
  for (int attempt = 0; attempt < 20; ++attempt) {
    const int tcp = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(tcp, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(tcp, reinterpret_cast<sockaddr*>(&address), &length);
    const int udp = ::socket(AF_INET, SOCK_DGRAM, 0);
    const bool free = ::bind(udp, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(udp);
    ::close(tcp);
    if (free) return ntohs(address.sin_port);
  }
  throw std::runtime_error("no free port for coturn");
}

// A TCP connect shows that something listens; a UDP socket would give no such sign.
bool acceptsTurnConnections(std::uint16_t port) {
  const int tcp = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool open = ::connect(tcp, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(tcp);
  return open;
}

}  // namespace

TurnServerProcess::TurnServerProcess() {
  char pattern[] = "/tmp/velaro-turn-XXXXXX";
  if (!::mkdtemp(pattern)) throw std::runtime_error("cannot make a folder for coturn");
  folder_ = pattern;
  std::random_device random;
  for (int i = 0; i < 32; ++i) secret_ += "0123456789abcdef"[random() % 16];
  port_ = freeTurnPort();
  const auto config = folder_ / "turnserver.conf";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before coturn is started to read it.
  std::ofstream(config) << "listening-ip=127.0.0.1\nrelay-ip=127.0.0.1\nlistening-port=" << port_
                        << "\nuse-auth-secret\nstatic-auth-secret=" << secret_
                        << "\nrealm=sorvani.test\nallow-loopback-peers\nno-cli\nno-tls\nno-dtls\nfingerprint\n"
                           "no-software-attribute\npidfile="
                        << (folder_ / "turnserver.pid").string() << "\nuserdb=" << (folder_ / "turndb").string()
                        << "\nlog-file=" << (folder_ / "turn.log").string() << "\nsimple-log\n";
  // argv points into these strings, so they must stay unchanged until execv().
  std::vector<std::string> args = {"/usr/bin/turnserver", "-c", config.string()};
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // Taken before the fork, because getpid() in the child would return the child's own id.
  const pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("cannot start coturn");
  // If execv() fails, _exit() ends the child without running the exit handlers it copied from the
  // test.
  if (pid_ == 0) {
    velaro::testing::dieWithParent(parent);
    // Its start-up probes (SCTP and the like) talk on stderr.
    const int quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(quiet, STDOUT_FILENO);
    ::dup2(quiet, STDERR_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!acceptsTurnConnections(port_)) {
    int status = 0;
    // Notices a failed start at once instead of after the full ten seconds.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      throw std::runtime_error("coturn exited during start-up");
    }
    if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("coturn did not get ready in time");
    ::poll(nullptr, 0, 20);
  }
}

TurnServerProcess::~TurnServerProcess() {
  // Waiting for the exit reaps the process and ensures that coturn has ended before its folder is
  // deleted.
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

TurnServerProcess::Credentials TurnServerProcess::credentials(const std::string& user) const {
  // The name carries its own expiry: at time 1700000000, user "bob" becomes "1700003600:bob".
  const std::string username = std::to_string(std::time(nullptr) + 3600) + ":" + user;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha1(), secret_.data(), static_cast<int>(secret_.size()),
       reinterpret_cast<const unsigned char*>(username.data()), username.size(), digest, &length);
  // Base64 turns each started group of 3 bytes into 4 characters: SHA-1's 20 bytes give 4 * (22 /
  // 3) = 28. The terminating zero that EVP_EncodeBlock adds lands on the string's own.
  std::string encoded(4 * ((length + 2) / 3), '\0');
  EVP_EncodeBlock(reinterpret_cast<unsigned char*>(encoded.data()), digest, static_cast<int>(length));
  return {.username = username, .credential = encoded};
}

std::string TurnServerProcess::url() const {
  return "turn:127.0.0.1:" + std::to_string(port_) + "?transport=udp";
}

std::vector<std::string> TurnServerProcess::relay_args() const {
  return {"--turn-url", url(), "--turn-secret", secret_};
}

}  // namespace velaro::relay_client

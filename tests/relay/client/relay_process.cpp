/*
 * Runs the relay binary as a child process and learns its port from a ready file that appears by
 * rename. The constructor sets up a folder of its own and starts the relay on port 0; later starts
 * pass the port read then, so clients find it again. pid_ is -1 whenever there is no child to
 * signal or wait for, and both start and kill_with keep it so.
 */
#include "relay_process.h"

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <stdexcept>

#include "support/die_with_parent.h"

extern char** environ;

namespace velaro::relay_client {
namespace {

// Closes the descriptor it holds when it goes.
struct FileDescriptor {
  explicit FileDescriptor(int held) : fd(held) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
  int fd;
};

std::filesystem::path unique_folder() {
  std::random_device random;
  const auto name = "sorvani-relay-test-" + std::to_string(::getpid()) + "-" + std::to_string(random());
  auto folder = std::filesystem::temp_directory_path() / name;
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace

// The initialisers build on one another: folder_ must be declared before data_dir_ and
// certificate_, which lie inside it.
RelayProcess::RelayProcess(const std::filesystem::path& binary, Options options)
    : binary_(binary),
      options_(std::move(options)),
      folder_(unique_folder()),
      data_dir_(folder_ / "data"),
      certificate_(make_test_certificate(folder_ / "tls")) {
  start(0);
}

RelayProcess::~RelayProcess() {
  try {
    stop();
  } catch (...) {
    // Destructors do not throw; the folder is removed below all the same.
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

void RelayProcess::start(std::uint16_t port) {
  const auto ready_file = folder_ / "ready";
  // A file left from the previous run would be read as the new relay's answer before it is up.
  std::filesystem::remove(ready_file);
  std::vector<std::string> args = {binary_.string(),
                                   "--data-dir", data_dir_.string(),
                                   "--cert", certificate_.cert_file.string(),
                                   "--key", certificate_.key_file.string(),
                                   "--port", std::to_string(port),
                                   "--ready-file", ready_file.string()};
  args.insert(args.end(), options_.extra_args.begin(), options_.extra_args.end());
  // The pointers lead into the strings of args, which must not change from here on; execve needs
  // the closing null.
  std::vector<char*> argv;
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  // Watched before the start, so the rename that announces the port cannot
  // slip by unseen.
  const FileDescriptor renames(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK));
  if (renames.fd < 0 || ::inotify_add_watch(renames.fd, folder_.c_str(), IN_MOVED_TO) < 0) {
    throw std::runtime_error("cannot watch " + folder_.string());
  }
  // Taken before the fork, since getpid in the child gives the child's own id.
  const pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("cannot start " + binary_.string());
  if (pid_ == 0) {
    velaro::testing::dieWithParent(parent);
    ::execve(binary_.c_str(), argv.data(), environ);
    ::_exit(127);
  }
  // A pidfd becomes readable when the process exits. If it cannot be opened, poll gets the first
  // entry alone and waitpid finds the exit on the next pass.
  const FileDescriptor exited(static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0)));

  // Wakes on the ready file's rename or the relay's exit, whichever comes.
  const auto deadline = std::chrono::steady_clock::now() + options_.start_limit;
  for (;;) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      // waitpid has reaped the child, so its id may be reused and must not be signalled later.
      pid_ = -1;
      throw std::runtime_error("the relay exited during start-up");
    }
    std::ifstream in(ready_file);
    int value = 0;
    if (in >> value && value > 0) {
      port_ = static_cast<std::uint16_t>(value);
      return;
    }
    // Worked out anew on each pass, so that wake-ups for other renames do not extend the limit.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd events[] = {{renames.fd, POLLIN, 0}, {exited.fd, POLLIN, 0}};
    ::poll(events, exited.fd < 0 ? 1 : 2, static_cast<int>(left.count()));
    char drained[4096];
    // Events left unread would make every later poll return at once. The descriptor is
    // non-blocking, so the loop ends when it is empty.
    while (::read(renames.fd, drained, sizeof drained) > 0) {
    }
  }
  // Needed here because a constructor that throws runs no destructor, and the child would live on.
  kill_with(SIGKILL);
  throw std::runtime_error("the relay did not get ready in time");
}

void RelayProcess::kill_with(int signal) {
  // kill takes 0 and -1 as whole groups of processes, so this guard is essential; it also makes a
  // second stop do nothing.
  if (pid_ <= 0) return;
  ::kill(pid_, signal);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
}

void RelayProcess::crash_and_restart() {
  kill_with(SIGKILL);
  start(port_);
}

void RelayProcess::stop() { kill_with(SIGTERM); }

void RelayProcess::restart() {
  stop();
  start(port_);
}

}  // namespace velaro::relay_client

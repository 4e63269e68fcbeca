/*
 * Starts a dbus-daemon that listens in a temporary folder, reads its address from its standard
 * output and keeps DBUS_SESSION_BUS_ADDRESS pointing at it until destruction. The variable changes
 * only once the address has arrived, so a failed start leaves the environment as it was. The
 * helpers that end a process and report its log also serve the keyring daemon.
 */
#include "support/session_bus/private_session_bus.h"

#include <QFile>
#include <stdexcept>

#include "support/die_with_parent.h"

namespace velaro::testing {
namespace {

constexpr int kStartTimeoutMs = 30'000;

QByteArray busConfig(const QString& socketFolder) {
  return QByteArrayLiteral(
             "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
             "<busconfig>\n"
             "  <type>session</type>\n"
             "  <listen>unix:dir=") +
         socketFolder.toUtf8() +
         QByteArrayLiteral(
             "</listen>\n"
             "  <auth>EXTERNAL</auth>\n"
             "  <policy context=\"default\">\n"
             "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
             "    <allow eavesdrop=\"true\"/>\n"
             "    <allow own=\"*\"/>\n"
             "  </policy>\n"
             "</busconfig>\n");
}

}  // namespace

void failWithLog(const QString& what, const QString& logPath) {
  QFile log(logPath);
  const QByteArray output = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray("(no log)");
  throw std::runtime_error((what + QStringLiteral(":\n")).toStdString() + output.toStdString());
}

void endProcess(QProcess& process) {
  if (process.state() == QProcess::NotRunning) return;
  process.terminate();
  // After 10 s without an exit the process is killed, and the second wait collects it before its
  // QProcess can be destroyed.
  if (!process.waitForFinished(10'000)) {
    process.kill();
    process.waitForFinished();
  }
}

PrivateSessionBus::PrivateSessionBus() {
  if (!folder_.isValid()) throw std::runtime_error("no temporary folder for the session bus");
  const QString config = folder_.filePath("bus.conf");
  QFile file(config);
  if (!file.open(QIODevice::WriteOnly) || file.write(busConfig(folder_.path())) < 0) {
    throw std::runtime_error("cannot write the bus configuration");
  }
  file.close();
  const QString log = folder_.filePath("dbus-daemon.log");
  // Only standard error goes to the log; standard output stays a pipe, because the address is read
  // from it.
  bus_.setStandardErrorFile(log);
  bus_.setProgram("dbus-daemon");
  bus_.setArguments({"--config-file=" + config, "--nofork", "--nopidfile", "--print-address=1"});
  // Taken before the fork, since the modifier runs in the child, where getpid() would give the
  // child's own id.
  const pid_t parent = ::getpid();
  bus_.setChildProcessModifier([parent] { velaro::testing::dieWithParent(parent); });
  bus_.start();
  if (!bus_.waitForStarted()) failWithLog("dbus-daemon did not start", log);
  // Output can arrive in pieces, so this waits for a whole line; the 30 s limit applies to each
  // wait, not to the loop.
  while (!bus_.canReadLine()) {
    if (!bus_.waitForReadyRead(kStartTimeoutMs)) {
      endProcess(bus_);
      failWithLog("dbus-daemon printed no address", log);
    }
  }
  address_ = bus_.readLine().trimmed();
  // An unset variable is kept apart from an empty one, so that the destructor knows whether to
  // restore or unset it.
  previousAddress_ = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")
                         ? std::optional(qgetenv("DBUS_SESSION_BUS_ADDRESS"))
                         : std::nullopt;
  qputenv("DBUS_SESSION_BUS_ADDRESS", address_);
}

PrivateSessionBus::~PrivateSessionBus() {
  // The daemon ends before the members are destroyed, among them the folder with its socket and
  // log.
  endProcess(bus_);
  if (previousAddress_) {
    qputenv("DBUS_SESSION_BUS_ADDRESS", *previousAddress_);
  } else {
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
}

}  // namespace velaro::testing

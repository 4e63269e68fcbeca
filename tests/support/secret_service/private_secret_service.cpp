#include "support/secret_service/private_secret_service.h"

// GLib names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#include <libsecret/secret.h>
#pragma pop_macro("signals")

#include <QDir>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace velaro::testing {
namespace {

constexpr int kStartTimeoutMs = 30'000;
constexpr const char* kSecretServiceName = "org.freedesktop.secrets";
constexpr const char* kTestPassword = "velaro test keyring password";

// A session bus that listens only in the test's folder and activates no
// services, so nothing but the daemon started here can answer for the
// Secret Service.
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

// The daemons write their diagnostics to a log file, so that a full pipe
// never stops them; a failure to start quotes it.
[[noreturn]] void fail(const QString& what, const QString& logPath) {
  QFile log(logPath);
  const QByteArray output = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray("(no log)");
  throw std::runtime_error((what + QStringLiteral(":\n")).toStdString() + output.toStdString());
}

// Waits, on a GLib context of its own, until the name has an owner on the bus.
bool waitForName(const QByteArray& address, const char* name) {
  struct Wait {
    bool appeared = false;
    bool timedOut = false;
  } wait;
  GMainContext* context = g_main_context_new();
  g_main_context_push_thread_default(context);
  GError* error = nullptr;
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      address.constData(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (bus != nullptr) {
    const guint watch = g_bus_watch_name_on_connection(
        bus, name, G_BUS_NAME_WATCHER_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, gpointer data) { static_cast<Wait*>(data)->appeared = true; },
        nullptr, &wait, nullptr);
    GSource* timer = g_timeout_source_new(kStartTimeoutMs);
    g_source_set_callback(
        timer,
        [](gpointer data) -> gboolean {
          static_cast<Wait*>(data)->timedOut = true;
          return G_SOURCE_REMOVE;
        },
        &wait, nullptr);
    g_source_attach(timer, context);
    while (!wait.appeared && !wait.timedOut) g_main_context_iteration(context, TRUE);
    g_source_destroy(timer);
    g_source_unref(timer);
    g_bus_unwatch_name(watch);
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
  } else {
    g_error_free(error);
  }
  g_main_context_pop_thread_default(context);
  g_main_context_unref(context);
  return wait.appeared;
}

void endProcess(QProcess& process) {
  if (process.state() == QProcess::NotRunning) return;
  process.terminate();
  if (!process.waitForFinished(10'000)) {
    process.kill();
    process.waitForFinished();
  }
}

}  // namespace

PrivateSecretService::PrivateSecretService() {
  if (!folder_.isValid()) throw std::runtime_error("no temporary folder for the secret service");
  try {
    startBus();
    startKeyring();
  } catch (...) {
    stop();
    throw;
  }
}

PrivateSecretService::~PrivateSecretService() { stop(); }

void PrivateSecretService::startBus() {
  const QString config = folder_.filePath("bus.conf");
  QFile file(config);
  if (!file.open(QIODevice::WriteOnly) || file.write(busConfig(folder_.path())) < 0) {
    throw std::runtime_error("cannot write the bus configuration");
  }
  file.close();
  const QString log = folder_.filePath("dbus-daemon.log");
  bus_.setStandardErrorFile(log);
  bus_.setProgram("dbus-daemon");
  bus_.setArguments({"--config-file=" + config, "--nofork", "--nopidfile", "--print-address=1"});
  bus_.start();
  if (!bus_.waitForStarted()) fail("dbus-daemon did not start", log);
  while (!bus_.canReadLine()) {
    if (!bus_.waitForReadyRead(kStartTimeoutMs)) fail("dbus-daemon printed no address", log);
  }
  address_ = bus_.readLine().trimmed();
  previousAddress_ = qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")
                         ? std::optional(qgetenv("DBUS_SESSION_BUS_ADDRESS"))
                         : std::nullopt;
  qputenv("DBUS_SESSION_BUS_ADDRESS", address_);
}

void PrivateSecretService::startKeyring() {
  QDir root(folder_.path());
  for (const char* sub : {"data", "config", "run"}) root.mkpath(sub);
  QFile::setPermissions(folder_.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // No display: the keyring must never show a prompt, and headless CI has none.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "GNOME_KEYRING_CONTROL", "SSH_AUTH_SOCK"}) {
    environment.remove(name);
  }
  environment.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromUtf8(address_));
  environment.insert("HOME", folder_.path());
  environment.insert("XDG_DATA_HOME", folder_.filePath("data"));
  environment.insert("XDG_CONFIG_HOME", folder_.filePath("config"));
  environment.insert("XDG_RUNTIME_DIR", folder_.filePath("run"));
  keyring_.setProcessEnvironment(environment);
  const QString log = folder_.filePath("gnome-keyring-daemon.log");
  keyring_.setStandardOutputFile(log);
  keyring_.setStandardErrorFile(log, QIODevice::Append);
  keyring_.setProgram("gnome-keyring-daemon");
  keyring_.setArguments({"--foreground", "--components=secrets", "--unlock"});
  keyring_.start();
  if (!keyring_.waitForStarted()) fail("gnome-keyring-daemon did not start", log);
  // --unlock reads the login keyring's password from standard input up to its end.
  keyring_.write(kTestPassword);
  keyring_.waitForBytesWritten();
  keyring_.closeWriteChannel();
  if (!waitForName(address_, kSecretServiceName)) fail("gnome-keyring-daemon did not take the Secret Service", log);
}

void PrivateSecretService::stop() {
  if (!address_.isEmpty()) {
    // Drop libsecret's connection to the bus, and keep GLib's shared one from
    // ending the process when the bus goes away.
    secret_service_disconnect();
    if (GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
      g_dbus_connection_set_exit_on_close(session, FALSE);
      g_object_unref(session);
    }
  }
  endProcess(keyring_);
  endProcess(bus_);
  if (!address_.isEmpty()) {
    if (previousAddress_) {
      qputenv("DBUS_SESSION_BUS_ADDRESS", *previousAddress_);
    } else {
      qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    address_.clear();
  }
}

void SecretServiceEnvironment::SetUp() {
  try {
    service_ = std::make_unique<PrivateSecretService>();
  } catch (const std::exception& failure) {
    // Not a skip: tests that need the service must not pass without it.
    std::fprintf(stderr, "the private Secret Service did not start: %s\n", failure.what());
    std::exit(EXIT_FAILURE);
  }
}

void SecretServiceEnvironment::TearDown() { service_.reset(); }

}  // namespace velaro::testing

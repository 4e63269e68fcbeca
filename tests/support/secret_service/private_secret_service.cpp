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

#include "support/die_with_parent.h"

namespace velaro::testing {
namespace {

constexpr int kStartTimeoutMs = 30'000;
constexpr const char* kSecretServiceName = "org.freedesktop.secrets";
constexpr const char* kTestPassword = "velaro test keyring password";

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

}  // namespace

PrivateSecretService::PrivateSecretService() {
  try {
    startKeyring();
  } catch (...) {
    stop();
    throw;
  }
}

PrivateSecretService::~PrivateSecretService() { stop(); }

void PrivateSecretService::startKeyring() {
  QDir root(bus_.folder());
  for (const char* sub : {"data", "config", "run"}) root.mkpath(sub);
  QFile::setPermissions(bus_.filePath("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // No display: the keyring must never show a prompt, and headless CI has none.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "GNOME_KEYRING_CONTROL", "SSH_AUTH_SOCK"}) {
    environment.remove(name);
  }
  environment.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromUtf8(bus_.address()));
  environment.insert("HOME", bus_.folder());
  environment.insert("XDG_DATA_HOME", bus_.filePath("data"));
  environment.insert("XDG_CONFIG_HOME", bus_.filePath("config"));
  environment.insert("XDG_RUNTIME_DIR", bus_.filePath("run"));
  keyring_.setProcessEnvironment(environment);
  const QString log = bus_.filePath("gnome-keyring-daemon.log");
  keyring_.setStandardOutputFile(log);
  keyring_.setStandardErrorFile(log, QIODevice::Append);
  keyring_.setProgram("gnome-keyring-daemon");
  keyring_.setArguments({"--foreground", "--components=secrets", "--unlock"});
  const pid_t parent = ::getpid();
  keyring_.setChildProcessModifier([parent] { velaro::testing::dieWithParent(parent); });
  keyring_.start();
  if (!keyring_.waitForStarted()) failWithLog("gnome-keyring-daemon did not start", log);
  // --unlock reads the login keyring's password from standard input up to its end.
  keyring_.write(kTestPassword);
  keyring_.waitForBytesWritten();
  keyring_.closeWriteChannel();
  if (!waitForName(bus_.address(), kSecretServiceName)) failWithLog("gnome-keyring-daemon did not take the Secret Service", log);
}

void PrivateSecretService::stop() {
  // Drop libsecret's connection to the bus, and keep GLib's shared one from
  // ending the process when the bus goes away.
  secret_service_disconnect();
  if (GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
    g_dbus_connection_set_exit_on_close(session, FALSE);
    g_object_unref(session);
  }
  endProcess(keyring_);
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

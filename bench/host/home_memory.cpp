// The resident memory of the running SorvaniChat on the desktop home with one
// identity: once right after creating it through the window, and once after
// a restart that loads it. Run under xvfb-run; prints the figures. It runs
// the test build of the host, whose tree reader the window is driven by;
// the first figure includes the accessibility tree that reading turned on,
// the second (no reading) does not.
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>

#include "onboarding_driver.h"
#include "relay_process.h"
#include "support/build_paths.h"
#include "support/secret_service/private_secret_service.h"

namespace {

// VmRSS of the process in kB, none once it is gone.
std::optional<qint64> residentKb(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return std::nullopt;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLongLong();
  }
  return std::nullopt;
}

// Waits until three readings half a second apart lie within 1 MB of each
// other (the first frames drawn, the relay's answers in), at most 30 s.
std::optional<qint64> settledResidentKb(QProcess& app) {
  QList<qint64> readings;
  for (int i = 0; i < 60; ++i) {
    app.waitForReadyRead(500);
    app.readAll();
    const std::optional<qint64> now = residentKb(app.processId());
    if (!now) return std::nullopt;
    readings.append(*now);
    if (readings.size() >= 3) {
      const auto last = readings.mid(readings.size() - 3);
      if (*std::max_element(last.begin(), last.end()) - *std::min_element(last.begin(), last.end()) < 1024) {
        return last.back();
      }
    }
  }
  return readings.isEmpty() ? std::nullopt : std::optional(readings.back());
}

int fail(const QString& what, const QString& output) {
  std::fprintf(stderr, "%s\n%s\n", qPrintable(what), qPrintable(output));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (qEnvironmentVariableIsEmpty("DISPLAY")) return fail(QStringLiteral("run under xvfb-run"), {});
  velaro::testing::PrivateSecretService secrets;
  velaro::relay_client::RelayProcess relay(velaro::testing::relayBinary(), {});
  const QString ca = QString::fromStdString(relay.ca_file().string());
  QTemporaryDir runtime;
  QTemporaryDir data;

  QProcess created;
  QString output;
  velaro::testing::startAgainstRelay(created, QStringLiteral(SORVANI_CHAT_BINARY), runtime.path(),
                                     data.path(), relay.port(), ca);
  const QString failure = velaro::testing::createIdentityThroughWindow(created, QStringLiteral("alice"),
                                                                       QStringLiteral("laptop"), output);
  if (!failure.isEmpty()) return fail(failure, output);
  const std::optional<qint64> afterCreation = settledResidentKb(created);
  created.terminate();
  created.waitForFinished(30000);

  QProcess loaded;
  QString loadedOutput;
  velaro::testing::startAgainstRelay(loaded, QStringLiteral(SORVANI_CHAT_BINARY), runtime.path(), data.path(),
                                     relay.port(), ca);
  if (!velaro::testing::waitForLine(loaded, QStringLiteral("application page: home"), loadedOutput)) {
    return fail(QStringLiteral("no home after the restart"), loadedOutput);
  }
  const std::optional<qint64> afterLoad = settledResidentKb(loaded);
  loaded.terminate();
  loaded.waitForFinished(30000);
  if (!afterCreation || !afterLoad)
    return fail(QStringLiteral("the program ended early"), output + loadedOutput);

  std::printf(
      "resident memory on the home, one identity: %.1f MB after creating it, %.1f MB after a restart\n",
      static_cast<double>(*afterCreation) / 1024.0, static_cast<double>(*afterLoad) / 1024.0);
  return 0;
}

// Runs SorvaniChat (its test build, read through its tree reader) against a
// real relay and a private Secret Service on the test run's X server, creates
// an identity through the window with the keyboard (xdotool), ends the
// program with SIGTERM, finds the identity in the secret store and the data
// folder, and sees the next start open the home.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "onboarding_driver.h"
#include "qml_complaints.h"
#include "relay_process.h"
#include "secret_store/libsecret_secret_store.h"
#include "support/build_paths.h"
#include "support/qt_await.h"
#include "support/secret_service/private_secret_service.h"

namespace VELARO_FILE_SCOPE {

const auto* const kSecretService =
    ::testing::AddGlobalTestEnvironment(new velaro::testing::SecretServiceEnvironment);

TEST(OnboardingBinary, ACreatedIdentityIsInTheSecretStoreAndTheDataFolder) {
  ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under xvfb-run";
  velaro::relay_client::RelayProcess relay(velaro::testing::relayBinary(), {});
  QTemporaryDir runtime;
  QTemporaryDir data;
  QProcess app;
  velaro::testing::startAgainstRelay(app, QStringLiteral(SORVANI_CHAT_BINARY), runtime.path(), data.path(),
                                     relay.port(), QString::fromStdString(relay.ca_file().string()));
  QString output;
  const QString failure = velaro::testing::createIdentityThroughWindow(app, QStringLiteral("alice"),
                                                                       QStringLiteral("laptop"), output);
  ASSERT_TRUE(failure.isEmpty()) << failure.toStdString() << "\n" << output.toStdString();
  // Ended at once, as when the session ends: the app still saves before it goes.
  app.terminate();
  ASSERT_TRUE(app.waitForFinished(30000));
  output += QString::fromUtf8(app.readAll());
  EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << output.toStdString();
  EXPECT_EQ(app.exitCode(), 0);

  velaro::app::LibsecretSecretStore secrets;
  const auto entries = velaro::testing::await(secrets.readAll());
  QStringList identities;
  for (const auto& [key, value] : entries) {
    if (key.startsWith(QStringLiteral("master/"))) identities.append(key.mid(7));
  }
  ASSERT_EQ(identities.size(), 1) << output.toStdString();
  EXPECT_TRUE(entries.contains(QStringLiteral("mnemonic/") + identities[0]))
      << "quick creation keeps the words";

  const QStringList folders =
      QDir(data.filePath(QStringLiteral("id"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  ASSERT_EQ(folders.size(), 1);
  EXPECT_TRUE(
      QFileInfo::exists(data.filePath(QStringLiteral("id/") + folders[0] + QStringLiteral("/state.db"))));

  QProcess again;
  velaro::testing::startAgainstRelay(again, QStringLiteral(SORVANI_CHAT_BINARY), runtime.path(), data.path(),
                                     relay.port(), QString::fromStdString(relay.ca_file().string()));
  QString againOutput;
  EXPECT_TRUE(velaro::testing::homeShown(again, againOutput)) << againOutput.toStdString();
  again.terminate();
  EXPECT_TRUE(again.waitForFinished(30000));
  againOutput += QString::fromUtf8(again.readAll());
  EXPECT_EQ(velaro::testing::qmlComplaints(output + againOutput), QStringList())
      << "the log is clean of QML faults";
}

// The import page takes the words at once: its first cell has the keys
// once the page has slid in.
TEST(OnboardingBinary, TheImportPageGivesItsFirstWordTheKeys) {
  ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under xvfb-run";
  velaro::relay_client::RelayProcess relay(velaro::testing::relayBinary(), {});
  QTemporaryDir runtime;
  QTemporaryDir data;
  QProcess app;
  velaro::testing::startAgainstRelay(app, QStringLiteral(SORVANI_CHAT_BINARY), runtime.path(), data.path(),
                                     relay.port(), QString::fromStdString(relay.ca_file().string()));
  QString output;
  ASSERT_TRUE(velaro::testing::readyMiddle(app, output, QStringLiteral("welcome-create")))
      << output.toStdString();
  ASSERT_EQ(velaro::testing::focusWindowOf(app), "");
  // The agreement is third in the tab order.
  ASSERT_EQ(velaro::testing::xdotool({QStringLiteral("key"), QStringLiteral("Tab"), QStringLiteral("Tab"),
                                      QStringLiteral("Tab"), QStringLiteral("space")}),
            "");
  const std::optional<QPoint> import =
      velaro::testing::readyMiddle(app, output, QStringLiteral("welcome-import"));
  ASSERT_TRUE(import) << output.toStdString();
  ASSERT_EQ(velaro::testing::tapAt(app, *import), "");
  EXPECT_FALSE(
      velaro::testing::windowTree(app, output, QStringLiteral("focused"), QStringLiteral("import-cell-0"))
          .isEmpty())
      << output.toStdString();
  app.terminate();
  EXPECT_TRUE(app.waitForFinished(30000));
  output += QString::fromUtf8(app.readAll());
  EXPECT_EQ(velaro::testing::qmlComplaints(output), QStringList());
}

}  // namespace

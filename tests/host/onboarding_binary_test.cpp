// Runs the real SorvaniChat against a real relay and a private Secret
// Service on the test run's X server, creates an identity through the window
// with the keyboard (xdotool), and finds it in the secret store and the data
// folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "program_output.h"
#include "relay_process.h"
#include "secret_store/libsecret_secret_store.h"
#include "support/qt_await.h"
#include "support/secret_service/private_secret_service.h"

namespace {

const auto* const kSecretService =
    ::testing::AddGlobalTestEnvironment(new velaro::testing::SecretServiceEnvironment);

using velaro::testing::waitForLine;

void xdotool(const QStringList& arguments) {
  QProcess tool;
  tool.start(QStringLiteral("xdotool"), arguments);
  ASSERT_TRUE(tool.waitForFinished(10000));
  ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
}

TEST(OnboardingBinary, ACreatedIdentityIsInTheSecretStoreAndTheDataFolder) {
  ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under xvfb-run";
  velaro::relay_client::RelayProcess relay(VELARO_RELAY_BINARY, {});
  QTemporaryDir runtime;
  QTemporaryDir data;
  QProcess app;
  velaro::testing::keepInside(app, runtime.path());
  app.start(QStringLiteral(SORVANI_CHAT_BINARY),
            {QStringLiteral("--data-dir"), data.path(), QStringLiteral("--relay"),
             QStringLiteral("localhost:%1").arg(relay.port()), QStringLiteral("--relay-ca"),
             QString::fromStdString(relay.ca_file().string())});
  QString output;
  ASSERT_TRUE(waitForLine(app, QStringLiteral("onboarding step shown: welcome"), output)) << output.toStdString();

  xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--name"), QStringLiteral("Sorvani Chat"),
           QStringLiteral("windowfocus"), QStringLiteral("--sync")});
  // Welcome: tick the agreement (third in the tab order), then "创建身份".
  xdotool({QStringLiteral("key"), QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"),
           QStringLiteral("space"), QStringLiteral("shift+Tab"), QStringLiteral("shift+Tab"), QStringLiteral("space")});
  ASSERT_TRUE(waitForLine(app, QStringLiteral("onboarding step shown: quick-create"), output)) << output.toStdString();
  // The user name has the focus; the note is four fields on, and Enter there submits.
  xdotool({QStringLiteral("type"), QStringLiteral("alice")});
  xdotool({QStringLiteral("key"), QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("Tab"),
           QStringLiteral("Tab")});
  xdotool({QStringLiteral("type"), QStringLiteral("laptop")});
  xdotool({QStringLiteral("key"), QStringLiteral("Return")});
  ASSERT_TRUE(waitForLine(app, QStringLiteral("application page: home"), output)) << output.toStdString();

  velaro::app::LibsecretSecretStore secrets;
  const auto entries = velaro::testing::await(secrets.readAll());
  QStringList identities;
  for (const auto& [key, value] : entries) {
    if (key.startsWith(QStringLiteral("master/"))) identities.append(key.mid(7));
  }
  ASSERT_EQ(identities.size(), 1) << output.toStdString();
  EXPECT_TRUE(entries.contains(QStringLiteral("mnemonic/") + identities[0])) << "quick creation keeps the words";

  const QStringList folders = QDir(data.filePath(QStringLiteral("id"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  ASSERT_EQ(folders.size(), 1);
  EXPECT_TRUE(QFileInfo::exists(data.filePath(QStringLiteral("id/") + folders[0] + QStringLiteral("/state.db"))));

  app.terminate();
  EXPECT_TRUE(app.waitForFinished(30000));
}

}  // namespace

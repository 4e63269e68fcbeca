// Two real SorvaniChat programs (the test build of the host), each with its own data folder, against one
// real relay and one private Secret Service on the test run's X server: both
// create identities through the window, become friends through the test
// route's invite link, open their conversation and write to each other
// through the composer (xdotool types, Enter sends). Each sees the other's
// message arrive as a new row of its pane, told by the pane's log.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "onboarding_driver.h"
#include "relay_process.h"
#include "support/build_paths.h"
#include "support/secret_service/private_secret_service.h"

namespace VELARO_FILE_SCOPE {

using velaro::testing::waitForLine;

const auto* const kSecretService =
    ::testing::AddGlobalTestEnvironment(new velaro::testing::SecretServiceEnvironment);

// One running program with the output it wrote so far.
struct Person {
  QTemporaryDir runtime;
  QTemporaryDir data;
  QProcess app;
  QString seen;

  void start(const velaro::relay_client::RelayProcess& relay) {
    velaro::testing::startAgainstRelay(app, QStringLiteral(SORVANI_CHAT_BINARY), runtime.path(), data.path(),
                                       relay.port(), QString::fromStdString(relay.ca_file().string()));
  }
  void command(const QString& line) {
    app.write((line + QLatin1Char('\n')).toUtf8());
    app.waitForBytesWritten(10000);
  }
  // The first capture of the pattern in a line of the output, waiting for it.
  QString awaitCapture(const QString& pattern) {
    const QRegularExpression expression(pattern);
    for (;;) {
      const QRegularExpressionMatch match = expression.match(seen);
      if (match.hasMatch()) return match.captured(1);
      if (!app.waitForReadyRead(30000)) return {};
      seen += QString::fromUtf8(app.readAll());
    }
  }
  // Types the text into the focused composer and sends it with Enter; the
  // new row's message id.
  QString send(const QString& text) {
    EXPECT_EQ(velaro::testing::focusWindowOf(app), "");
    EXPECT_EQ(velaro::testing::xdotool({QStringLiteral("type"), text}), "");
    EXPECT_EQ(velaro::testing::xdotool({QStringLiteral("key"), QStringLiteral("Return")}), "");
    return awaitCapture(QStringLiteral("chat row inserted: (\\S+) out"));
  }
  ~Person() {
    if (app.state() == QProcess::NotRunning) return;
    app.terminate();
    app.waitForFinished(30000);
  }
};

TEST(ChatBinary, TwoProgramsBefriendAndSeeEachOthersMessagesInTheirPanes) {
  ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under xvfb-run";
  velaro::relay_client::RelayProcess relay(velaro::testing::relayBinary(), {});
  Person alice;
  Person bob;
  for (auto [person, name] : {std::pair{&alice, "alice"}, std::pair{&bob, "bob"}}) {
    person->start(relay);
    const QString failure = velaro::testing::createIdentityThroughWindow(
        person->app, QString::fromLatin1(name), QStringLiteral("laptop"), person->seen);
    ASSERT_EQ(failure, "") << name << "\n" << person->seen.toStdString();
    ASSERT_TRUE(waitForLine(person->app, QStringLiteral("test route: ready"), person->seen))
        << person->seen.toStdString();
  }

  alice.command(QStringLiteral("invite"));
  const QString link = alice.awaitCapture(QStringLiteral("test route: invite (\\S+)"));
  ASSERT_FALSE(link.isEmpty()) << alice.seen.toStdString();
  bob.command(QStringLiteral("befriend ") + link);
  const QString bobSid = alice.awaitCapture(QStringLiteral("test route: friend (\\S+)"));
  const QString aliceSid = bob.awaitCapture(QStringLiteral("test route: friend (\\S+)"));
  ASSERT_FALSE(bobSid.isEmpty()) << alice.seen.toStdString() << "\n---\n" << bob.seen.toStdString();
  ASSERT_FALSE(aliceSid.isEmpty()) << bob.seen.toStdString();

  alice.command(QStringLiteral("open ") + bobSid);
  ASSERT_TRUE(waitForLine(alice.app, QStringLiteral("chat pane opened: ") + bobSid, alice.seen))
      << alice.seen.toStdString();
  bob.command(QStringLiteral("open ") + aliceSid);
  ASSERT_TRUE(waitForLine(bob.app, QStringLiteral("chat pane opened: ") + aliceSid, bob.seen))
      << bob.seen.toStdString();

  const QString fromAlice = alice.send(QStringLiteral("hello bob"));
  ASSERT_FALSE(fromAlice.isEmpty()) << alice.seen.toStdString();
  EXPECT_TRUE(waitForLine(bob.app, QStringLiteral("chat row inserted: %1 in").arg(fromAlice), bob.seen))
      << bob.seen.toStdString();

  const QString fromBob = bob.send(QStringLiteral("hi alice"));
  ASSERT_FALSE(fromBob.isEmpty()) << bob.seen.toStdString();
  EXPECT_NE(fromBob, fromAlice);
  EXPECT_TRUE(waitForLine(alice.app, QStringLiteral("chat row inserted: %1 in").arg(fromBob), alice.seen))
      << alice.seen.toStdString();

  EXPECT_FALSE(alice.seen.contains(QStringLiteral("hello bob"))) << "the log holds ids, never texts";
}

}  // namespace

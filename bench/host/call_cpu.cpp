// What a call costs each side's program: the share of one core that the
// running SorvaniChat uses while a call rings, during a voice call and
// during a 640x480 video call, with Qt's default renderer (software OpenGL
// under Xvfb) and with the software renderer in the same run. Two programs
// per renderer call each other through a real relay and coturn, with the
// generated test sources. Run by hand under tests/support/with_xvfb; prints
// a table.
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <cstdio>

#include "program_person.h"
#include "support/build_paths.h"
#include "support/secret_service/private_secret_service.h"
#include "turn_server_process.h"

namespace VELARO_FILE_SCOPE {

using velaro::testing::Person;

const auto* const kSecretService =
    ::testing::AddGlobalTestEnvironment(new velaro::testing::SecretServiceEnvironment);

constexpr int kSeconds = 10;  // each measurement
constexpr int kSettleSeconds = 3;

// The process's user and system time so far, in seconds.
double cpuSeconds(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return 0;
  const QByteArray line = stat.readAll();
  // After the command's closing parenthesis: state is field 3, utime 14, stime 15.
  const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
  return (fields.value(11).toDouble() + fields.value(12).toDouble()) /
         static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Keeps reading both programs' output while the time passes.
void pass(Person& a, Person& b, int seconds) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < seconds * 1000LL) {
    for (Person* person : {&a, &b}) person->seen += QString::fromUtf8(person->app.readAll());
    QThread::msleep(100);
  }
}

struct Shares {
  double caller = 0;
  double callee = 0;
};

// Percent of one core each used over the next seconds.
Shares measure(Person& caller, Person& callee) {
  pass(caller, callee, kSettleSeconds);
  const double callerBefore = cpuSeconds(caller.app.processId());
  const double calleeBefore = cpuSeconds(callee.app.processId());
  QElapsedTimer timer;
  timer.start();
  pass(caller, callee, kSeconds);
  const double wall = static_cast<double>(timer.elapsed()) / 1000.0;
  return {100.0 * (cpuSeconds(caller.app.processId()) - callerBefore) / wall,
          100.0 * (cpuSeconds(callee.app.processId()) - calleeBefore) / wall};
}

void report(const char* renderer, const char* phase, Shares shares) {
  std::printf("%-9s %-8s caller %6.1f %%  callee %6.1f %%\n", renderer, phase, shares.caller, shares.callee);
  std::fflush(stdout);
}

void callAndMeasure(const char* renderer, const QString& backend,
                    const velaro::relay_client::RelayProcess& relay) {
  QProcessEnvironment environment = velaro::testing::generatedDevices();
  // None: Qt's default.
  if (!backend.isEmpty()) environment.insert(QStringLiteral("QT_QUICK_BACKEND"), backend);
  Person caller;
  Person callee;
  for (auto [person, name] : {std::pair{&caller, "caller"}, std::pair{&callee, "callee"}}) {
    person->start(relay, {}, environment);
    ASSERT_EQ(velaro::testing::onboard(*person, QString::fromLatin1(name)), "") << person->seen.toStdString();
  }
  const auto [atCaller, atCallee] = velaro::testing::befriend(caller, callee);
  ASSERT_EQ(atCaller, "callee") << caller.seen.toStdString();
  caller.openConversationWith(QStringLiteral("callee"));

  for (const bool video : {false, true}) {
    caller.tap(video ? QStringLiteral("chat-video-call") : QStringLiteral("chat-voice-call"));
    ASSERT_FALSE(callee.treeOnceShown(QStringLiteral("call-accept")).isEmpty()) << callee.seen.toStdString();
    if (!video) report(renderer, "ringing", measure(caller, callee));
    callee.tap(QStringLiteral("call-accept"));
    for (Person* person : {&caller, &callee}) {
      ASSERT_FALSE(person->treeOnceShown(QStringLiteral("call-bar-hangup")).isEmpty())
          << person->seen.toStdString();
    }
    report(renderer, video ? "video" : "voice", measure(caller, callee));
    caller.tap(QStringLiteral("call-bar-hangup"));
    for (Person* person : {&caller, &callee}) {
      ASSERT_FALSE(person
                       ->ask(QStringLiteral("gone desktop-call-view"),
                             QStringLiteral("tree reader: (gone) desktop-call-view"))
                       .isEmpty());
    }
    pass(caller, callee, 2);
  }
}

TEST(CallCpu, EachSideOfACallWithEitherRenderer) {
  ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under tests/support/with_xvfb";
  velaro::relay_client::TurnServerProcess turn;
  velaro::relay_client::RelayProcess relay(velaro::testing::relayBinary(), {.extra_args = turn.relay_args()});
  callAndMeasure("default", QString(), relay);
  callAndMeasure("software", QStringLiteral("software"), relay);
}

}  // namespace VELARO_FILE_SCOPE

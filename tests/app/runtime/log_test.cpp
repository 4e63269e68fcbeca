/*
 * Pins the text that reaches the log: the relay prefix, ids cut to eight characters, and failures
 * written as a type name with a shortened first line. A last test checks that a wrapped
 * persistence failure keeps both the message and the type of its cause.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "bindings/core_exceptions.h"
#include "runtime/errors.h"
#include "runtime/log.h"
#include "support/log_capture.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

TEST(Log, RelayLogPrefixesEachLine) {
  testing::LogCapture capture;
  relayLog(QStringLiteral("socket up"));
  EXPECT_EQ(capture.lines(), QStringList{QStringLiteral("[relay] socket up")});
}

TEST(Log, LogSidCutsToEightCharacters) {
  // Eight characters pass whole and a ninth is cut. The g: prefix counts towards the eight, and an
  // empty id becomes a dash.
  const std::pair<QString, QString> cases[] = {
      {"", "-"},
      {"abc", "abc"},
      {"12345678", "12345678"},
      {"123456789", "12345678"},
      {"g:0123456789abcdef", "g:012345"},
  };
  for (const auto& [id, expected] : cases) EXPECT_EQ(logSid(id), expected) << id.toStdString();
}

TEST(Log, LogErrNamesTheTypeAndKeepsTheFirstLine) {
  EXPECT_EQ(logErr(StateError(QStringLiteral("账号还没有连上中继\nsecond line"))),
            QStringLiteral("StateError: 账号还没有连上中继"));
  EXPECT_EQ(logErr(CoreException(QStringLiteral("PIN 码不对"))), QStringLiteral("CoreException: PIN 码不对"));
  EXPECT_EQ(logErr(std::runtime_error("disk full")), QStringLiteral("runtime_error: disk full"));
}

TEST(Log, LogErrCutsLongLines) {
  // The limit of 200 applies to the message alone, not to the type name before it.
  const QString line = logErr(std::runtime_error(std::string(250, 'x')));
  EXPECT_EQ(line, QStringLiteral("runtime_error: ") + QString(200, QLatin1Char('x')) + QStringLiteral("…"));
  // Exactly 200 characters fit, so no ellipsis is added.
  const QString exact = logErr(std::runtime_error(std::string(200, 'y')));
  EXPECT_EQ(exact, QStringLiteral("runtime_error: ") + QString(200, QLatin1Char('y')));
}

TEST(Log, LogErrOfACaughtFailure) {
  std::exception_ptr failure = std::make_exception_ptr(std::logic_error("bad state"));
  EXPECT_EQ(logErr(failure), QStringLiteral("logic_error: bad state"));
  // A thrown int has neither a class name to print nor a what(), so the text after the colon stays
  // empty.
  EXPECT_EQ(logErr(std::make_exception_ptr(42)), QStringLiteral("unknown failure: "));
}

TEST(Errors, PersistExceptionShowsAndKeepsItsCause) {
  PersistException persist(std::make_exception_ptr(CoreException(QStringLiteral("数据库已关闭"))));
  EXPECT_EQ(persist.message(), QStringLiteral("数据库已关闭"));
  EXPECT_STREQ(persist.className(), "PersistException");
  EXPECT_THROW(std::rethrow_exception(persist.cause()), CoreException);
}

}  // namespace
}  // namespace velaro::app

// Runs the real SorvaniChat on the X server of the test run (xvfb-run).
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "program_output.h"

namespace VELARO_FILE_SCOPE {

using velaro::testing::waitForLine;

// When no window has the title, the text holds no fields and field gives -1 for each.
QString windowInfo(const QString& title) {
  QProcess xwininfo;
  xwininfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-name"), title});
  xwininfo.waitForFinished();
  return QString::fromUtf8(xwininfo.readAllStandardOutput());
}

// Takes the first "name: number" in the text, so "Width: 1100" gives 1100. The sign is captured
// because a window position can be negative, which also means a real -1 reads like a missing
// field.
int field(const QString& info, const QString& name) {
  const auto match = QRegularExpression(QRegularExpression::escape(name) + QStringLiteral(":\\s+(-?\\d+)")).match(info);
  return match.hasMatch() ? match.captured(1).toInt() : -1;
}

TEST(HostBinary, OpensTheWindowAndASecondStartRaisesItAndExitsZero) {
  ASSERT_FALSE(qEnvironmentVariableIsEmpty("DISPLAY")) << "run under xvfb-run";
  QTemporaryDir runtime;
  QProcess first;
  velaro::testing::keepInside(first, runtime.path());
  first.start(QStringLiteral(SORVANI_CHAT_BINARY), {});
  QString firstOutput;
  // The window must be up before its geometry is read and before the second start, which needs a
  // running program to hand over to.
  ASSERT_TRUE(waitForLine(first, QStringLiteral("window shown:"), firstOutput)) << firstOutput.toStdString();

  const QString info = windowInfo(QStringLiteral("Sorvani Chat"));
  EXPECT_EQ(field(info, QStringLiteral("Width")), 1100) << info.toStdString();
  EXPECT_EQ(field(info, QStringLiteral("Height")), 720);
  EXPECT_EQ(field(info, QStringLiteral("Absolute upper-left X")), 10);
  EXPECT_EQ(field(info, QStringLiteral("Absolute upper-left Y")), 10);
  EXPECT_TRUE(info.contains(QStringLiteral("IsViewable")));

  QProcess second;
  // Both programs get the same runtime folder; with separate ones the second start would have no
  // common place to find the first.
  velaro::testing::keepInside(second, runtime.path());
  second.start(QStringLiteral(SORVANI_CHAT_BINARY), {QStringLiteral("ignored-argument")});
  ASSERT_TRUE(second.waitForFinished(20000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_FALSE(QString::fromUtf8(second.readAll()).contains(QStringLiteral("window shown")));
  EXPECT_TRUE(waitForLine(first, QStringLiteral("window raised for a second start"), firstOutput));

  // The first program has to survive the second start and is ended only here.
  first.terminate();
  EXPECT_TRUE(first.waitForFinished(20000));
}

}  // namespace

// Every Text and Label of the app's QML says how its text is read. Qt's
// default reads a string that looks like markup as rich text, so a peer's
// name or message could draw markup or make the engine fetch a remote
// image; an explicit format (plain text nearly everywhere) rules that out.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace VELARO_FILE_SCOPE {

// "file:line" of every Text or Label element without a textFormat of its own.
QStringList elementsWithoutFormat(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {path + QStringLiteral(": unreadable")};
  const QString source = QString::fromUtf8(file.readAll());
  static const QRegularExpression element(QStringLiteral(R"((?<![\w.])(Text|Label)\s*\{)"));
  QStringList found;
  for (auto match = element.globalMatch(source); match.hasNext();) {
    const QRegularExpressionMatch opening = match.next();
    qsizetype end = opening.capturedEnd();
    for (int depth = 1; depth > 0 && end < source.size(); ++end) {
      if (source[end] == u'{') ++depth;
      if (source[end] == u'}') --depth;
    }
    const QString body = source.mid(opening.capturedEnd(), end - opening.capturedEnd());
    if (!body.contains(QStringLiteral("textFormat"))) {
      found.append(path + QLatin1Char(':') +
                   QString::number(source.left(opening.capturedStart()).count(u'\n') + 1));
    }
  }
  return found;
}

TEST(QmlText, EveryTextElementSetsItsFormat) {
  QStringList missing;
  QDirIterator files(QStringLiteral(VELARO_QML_SOURCE_DIR), {QStringLiteral("*.qml")}, QDir::Files,
                     QDirIterator::Subdirectories);
  int read = 0;
  while (files.hasNext()) {
    missing += elementsWithoutFormat(files.next());
    ++read;
  }
  ASSERT_GT(read, 0) << "no QML found in " VELARO_QML_SOURCE_DIR;
  EXPECT_TRUE(missing.isEmpty()) << "set textFormat (Text.PlainText for anything a peer wrote):\n"
                                 << missing.join(QLatin1Char('\n')).toStdString();
}

}  // namespace

/*
 * Builds the store over the temporary folder and gives tests disk access that bypasses it, to
 * inspect or replace what it wrote.
 */
#include "store_fixture.h"

#include <QDir>
#include <QFile>


namespace velaro::app::testing {
// folder_ and files_ are declared before store_, so both exist when it is built and outlive it.
StoreTest::StoreTest() : store_(std::make_unique<LocalStore>(folder_.path(), files_)) {}

QByteArray StoreTest::readFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) ADD_FAILURE() << "cannot read " << path.toStdString();
  return file.readAll();
}

void StoreTest::writeFile(const QString& path, const QByteArray& bytes) {
  // Opening a QFile for writing does not create missing parent folders.
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) ADD_FAILURE() << "cannot write " << path.toStdString();
  file.write(bytes);
}

QStringList StoreTest::entries(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

Json StoreTest::record(int number) {
  return Json{{"id", "m" + std::to_string(number)}, {"out", number % 2 == 0}, {"text", "message " + std::to_string(number)}};
}

}  // namespace velaro::app::testing

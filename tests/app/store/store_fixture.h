#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "bindings/secret_bytes.h"
#include "faulty_file_io.h"
#include "store/local_store.h"
#include "support/qt_await.h"

namespace velaro::app::testing {

using velaro::testing::await;

// A store over a fresh folder, with the real core's sealing and database and
// a file seam that tests can make fail.
class StoreTest : public ::testing::Test {
 public:
  static constexpr const char* identity = "identity-1";
  // A small message record.
  static Json record(int number);

 protected:
  StoreTest();

  // Another store on the same folder, as after a restart.
  std::unique_ptr<LocalStore> restarted() { return std::make_unique<LocalStore>(folder_.path(), files_); }

  QString identityFile(const QString& name) const { return store_->identityDir(identity) + "/" + name; }
  static QByteArray readFile(const QString& path);
  static void writeFile(const QString& path, const QByteArray& bytes);
  // The names in a folder, sorted; empty when it does not exist.
  static QStringList entries(const QString& folder);

  static SecretBytes key(char fill) { return SecretBytes::copyOf(QByteArray(32, fill)); }
  static SecretBytes seed() { return SecretBytes::copyOf(QByteArray(64, 7)); }
  static Json parseJsonText(const std::optional<QString>& text) {
    return text ? Json::parse(text->toStdString()) : Json();
  }
  QTemporaryDir folder_;
  FaultyFileIo files_;
  std::unique_ptr<LocalStore> store_;
  const SecretBytes key_ = key(1);
};

// The error text of a failed task: a BindingsFailure's message, else what().
template <class T>
QString failureOf(QCoro::Task<T> task) {
  try {
    await(std::move(task));
  } catch (const BindingsFailure& failure) {
    return failure.message();
  } catch (const std::exception& failure) {
    return QString::fromStdString(failure.what());
  }
  return "(no error)";
}

}  // namespace velaro::app::testing

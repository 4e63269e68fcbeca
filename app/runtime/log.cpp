/*
 * Builds the pieces of a log line and writes it to Qt's debug output. A failure held by pointer
 * goes through describeHeld, which rethrows it to reach the std::exception inside and hands that
 * to a describer. Type name and text are found separately, and for both a BindingsFailure answers
 * for itself before the general std::exception route is tried.
 */
#include "runtime/log.h"

#include <cxxabi.h>

#include <QDebug>
#include <QLoggingCategory>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "bindings/core_exceptions.h"

namespace velaro::app {

namespace {

constexpr qsizetype kMaxLineLength = 200;
constexpr qsizetype kSidLength = 8;

// The class name without its namespaces, as a reader of the log knows it.
QString typeName(const std::exception& failure) {
  if (const auto* shown = dynamic_cast<const BindingsFailure*>(&failure)) {
    return QString::fromLatin1(shown->className());
  }
  int status = 0;
  // The demangled name is allocated with malloc, so std::free must release it; if demangling
  // fails, the raw name is used.
  std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(typeid(failure).name(), nullptr, nullptr, &status), &std::free);
  QString name = QString::fromLatin1(status == 0 && demangled ? demangled.get() : typeid(failure).name());
  const qsizetype colons = name.lastIndexOf(QStringLiteral("::"));
  // "std::runtime_error" has its last "::" at 3, so mid(5) leaves "runtime_error".
  return colons < 0 ? name : name.mid(colons + 2);
}

QString textOf(const std::exception& failure) {
  if (const auto* shown = dynamic_cast<const BindingsFailure*>(&failure)) return shown->message();
  return QString::fromUtf8(failure.what());
}

}  // namespace

bool relayLogOn() { return QLoggingCategory::defaultCategory()->isDebugEnabled(); }

void relayLog(const QString& text) {
  if (relayLogOn()) qDebug().noquote() << QStringLiteral("[relay] ") + text;
}

QString logErr(const std::exception& failure) {
  QString line = textOf(failure).section(QLatin1Char('\n'), 0, 0);
  if (line.size() > kMaxLineLength) line = line.left(kMaxLineLength) + QStringLiteral("…");
  return typeName(failure) + QStringLiteral(": ") + line;
}

// Describes the failure held by the pointer with describe, or with the
// fallback when it holds no std::exception.
template <class Describe>
QString describeHeld(const std::exception_ptr& failure, Describe describe, const QString& fallback) {
  // Rethrowing a null pointer is undefined, so it is answered before the try.
  if (!failure) return QStringLiteral("-");
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return describe(e);
  } catch (...) {
    return fallback;
  }
}

QString logErr(const std::exception_ptr& failure) {
  // The lambda picks the std::exception overload, since the bare name logErr is ambiguous here.
  return describeHeld(
      failure, [](const std::exception& e) { return logErr(e); }, QStringLiteral("unknown failure: "));
}

QString logType(const std::exception_ptr& failure) {
  return describeHeld(failure, typeName, QStringLiteral("unknown failure"));
}

QString logSid(const QString& id) {
  if (id.isEmpty()) return QStringLiteral("-");
  return id.left(kSidLength);
}

}  // namespace velaro::app

#pragma once

#include <QString>
#include <QVariant>
#include <optional>

namespace velaro::host {

// Readers of a method call's argument that tolerate any shape: a value comes
// back only when the argument is a map holding the key with a value of the
// asked type.
std::optional<QString> stringArgument(const QVariant& argument, const QString& key);
std::optional<bool> boolArgument(const QVariant& argument, const QString& key);

}  // namespace velaro::host

/*
 * Looks up one key in a method call's argument and returns its value only when the stored type
 * matches exactly. Both readers go through mapValue and compare type ids before converting, so the
 * string "true" is not taken as a bool.
 */
#include "channels/channel_arguments.h"

namespace velaro::host {
namespace {

std::optional<QVariant> mapValue(const QVariant& argument, const QString& key) {
  if (argument.typeId() != QMetaType::QVariantMap) return std::nullopt;
  const QVariantMap map = argument.toMap();
  const auto found = map.constFind(key);
  if (found == map.cend()) return std::nullopt;
  // Copies the value out, since the map is local to this call.
  return *found;
}

}  // namespace

std::optional<QString> stringArgument(const QVariant& argument, const QString& key) {
  const auto value = mapValue(argument, key);
  if (!value || value->typeId() != QMetaType::QString) return std::nullopt;
  return value->toString();
}

std::optional<bool> boolArgument(const QVariant& argument, const QString& key) {
  const auto value = mapValue(argument, key);
  if (!value || value->typeId() != QMetaType::Bool) return std::nullopt;
  return value->toBool();
}

}  // namespace velaro::host

#pragma once

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <variant>

// What the group queue endpoints take and give.
namespace velaro::app {

// A group payload stored as an encrypted blob.
struct GroupRef {
  QString url;
  QByteArray ctSha256;  // 32 bytes
  nlohmann::ordered_json json() const;
};

enum class GroupMsgKind { app, proposal };
QString groupMsgKindName(GroupMsgKind kind);

struct GroupCommitOk {
  qint64 seq = 0;
};
// The relay holds another epoch than the one the commit was made in.
struct GroupCommitConflict {
  qint64 currentEpoch = 0;
};
using GroupCommitResult = std::variant<GroupCommitOk, GroupCommitConflict>;

}  // namespace velaro::app

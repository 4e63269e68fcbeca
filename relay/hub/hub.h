#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace velaro::relay {

// A socket connection as the hub sees it. Every call only schedules work on
// the connection's own strand and returns at once.
class SocketPeer {
 public:
  virtual ~SocketPeer() = default;
  virtual void inbox_waiting(const std::string& sid) = 0;
  virtual void sid_replaced(const std::string& sid) = 0;
  virtual void group_waiting(const std::string& gid) = 0;
  virtual void group_removed(const std::string& gid) = 0;
};

// Who listens where: each SID has at most one subscribed connection (the
// latest login wins), each group any number of them.
class Hub {
 public:
  // The connection that held the SID before, if another, is told "replaced".
  void claim_sid(const std::string& sid, const std::shared_ptr<SocketPeer>& peer);
  void release_sid(const std::string& sid, const SocketPeer* peer);
  void inbox_changed(const std::string& sid);
  // The SID's keys changed: its connection is told "replaced" and loses it.
  void bundle_changed(const std::string& sid);

  void join_group(const std::string& gid, const std::shared_ptr<SocketPeer>& peer);
  void leave_group(const std::string& gid, const SocketPeer* peer);
  void group_changed(const std::string& gid);
  void group_removed(const std::string& gid);

 private:
  // The live peers of a group, taken under the lock; told outside it.
  std::vector<std::shared_ptr<SocketPeer>> group_peers(const std::string& gid, bool forget);

  std::mutex mutex_;
  std::map<std::string, std::weak_ptr<SocketPeer>> sids_;
  std::map<std::string, std::vector<std::weak_ptr<SocketPeer>>> groups_;
};

}  // namespace velaro::relay

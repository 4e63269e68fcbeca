/*
 * Tracks which connection listens to which SID or group and passes change notices on.
 * Registrations are weak pointers, so they keep no connection alive, and an expired one counts as
 * absent. Notices go out in two steps: strong pointers are taken under mutex_, then the peers are
 * called after it is released, so a peer that calls back into the hub does not block on that lock.
 */
#include "hub/hub.h"

#include <algorithm>

namespace velaro::relay {

void Hub::claim_sid(const std::string& sid, const std::shared_ptr<SocketPeer>& peer) {
  std::shared_ptr<SocketPeer> previous;
  {
    std::lock_guard lock(mutex_);
    auto& slot = sids_[sid];
    previous = slot.lock();
    slot = peer;
  }
  // A connection that claims its own SID again is not told that it was replaced.
  if (previous && previous != peer) previous->sid_replaced(sid);
}

void Hub::release_sid(const std::string& sid, const SocketPeer* peer) {
  std::lock_guard lock(mutex_);
  auto it = sids_.find(sid);
  if (it == sids_.end()) return;
  auto holder = it->second.lock();
  // A connection that was already displaced may release late; the entry then belongs to its
  // successor and must stay.
  if (!holder || holder.get() == peer) sids_.erase(it);
}

void Hub::inbox_changed(const std::string& sid) {
  std::shared_ptr<SocketPeer> peer;
  {
    std::lock_guard lock(mutex_);
    auto it = sids_.find(sid);
    if (it != sids_.end()) peer = it->second.lock();
  }
  if (peer) peer->inbox_waiting(sid);
}

void Hub::bundle_changed(const std::string& sid) {
  std::shared_ptr<SocketPeer> peer;
  {
    std::lock_guard lock(mutex_);
    auto it = sids_.find(sid);
    if (it == sids_.end()) return;
    peer = it->second.lock();
    sids_.erase(it);
  }
  if (peer) peer->sid_replaced(sid);
}

void Hub::join_group(const std::string& gid, const std::shared_ptr<SocketPeer>& peer) {
  std::lock_guard lock(mutex_);
  auto& peers = groups_[gid];
  // Drops the peer's earlier entry, so joining twice still brings one notice per change, and
  // sweeps out expired peers.
  std::erase_if(peers, [&](const auto& weak) {
    auto held = weak.lock();
    return !held || held == peer;
  });
  peers.push_back(peer);
}

void Hub::leave_group(const std::string& gid, const SocketPeer* peer) {
  std::lock_guard lock(mutex_);
  auto it = groups_.find(gid);
  if (it == groups_.end()) return;
  std::erase_if(it->second, [&](const auto& weak) {
    auto held = weak.lock();
    return !held || held.get() == peer;
  });
  if (it->second.empty()) groups_.erase(it);
}

std::vector<std::shared_ptr<SocketPeer>> Hub::group_peers(const std::string& gid, bool forget) {
  std::vector<std::shared_ptr<SocketPeer>> peers;
  std::lock_guard lock(mutex_);
  auto it = groups_.find(gid);
  if (it == groups_.end()) return peers;
  for (const auto& weak : it->second) {
    if (auto peer = weak.lock()) peers.push_back(std::move(peer));
  }
  // Erased under the same lock as the copy, so a peer that joins later starts a new list.
  if (forget) groups_.erase(it);
  return peers;
}

void Hub::group_changed(const std::string& gid) {
  for (const auto& peer : group_peers(gid, false)) peer->group_waiting(gid);
}

void Hub::group_removed(const std::string& gid) {
  for (const auto& peer : group_peers(gid, true)) peer->group_removed(gid);
}

}  // namespace velaro::relay

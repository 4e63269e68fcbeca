#pragma once

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "calls/media_forwarder.h"

namespace velaro::relay {

// Answers every seat at once, or, for an offer it was told to hold, once the
// test lets it go; records which seats it was told to close. Media states
// are what the test sets (connected unless set).
class RecordingForwarder final : public MediaForwarder {
 public:
  std::string open_seat(const SeatRef&, const std::string& offer) override {
    std::unique_lock hold(lock_);
    if (held_.contains(offer)) {
      opening_.insert(offer);
      changed_.notify_all();
      changed_.wait(hold, [&] { return !held_.contains(offer); });
      opening_.erase(offer);
    }
    if (offer == "refused") throw std::runtime_error("no media");
    return "answer";
  }
  Forwarded forward(const SeatRef&, const std::vector<PublishedTrack>& tracks) override {
    return {std::nullopt, std::vector<std::optional<std::string>>(tracks.size())};
  }
  void apply_answer(const SeatRef&, const std::string&) override {}
  void close_seat(const SeatRef& seat) override {
    const std::scoped_lock hold(lock_);
    closed_.push_back(seat.pid);
  }
  SeatMedia media_state(const SeatRef& seat) override {
    const std::scoped_lock hold(lock_);
    const auto found = media_.find(seat.pid);
    return found == media_.end() ? SeatMedia::connected : found->second;
  }

  void set_media(const std::string& pid, SeatMedia media) {
    const std::scoped_lock hold(lock_);
    media_[pid] = media;
  }
  // Seats opened with this offer wait in open_seat until released.
  void hold(const std::string& offer) {
    const std::scoped_lock hold(lock_);
    held_.insert(offer);
  }
  void wait_until_opening(const std::string& offer) {
    std::unique_lock hold(lock_);
    changed_.wait(hold, [&] { return opening_.contains(offer); });
  }
  void release(const std::string& offer) {
    const std::scoped_lock hold(lock_);
    held_.erase(offer);
    changed_.notify_all();
  }
  std::vector<std::string> closed_seats() {
    const std::scoped_lock hold(lock_);
    return closed_;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::map<std::string, SeatMedia> media_;
  std::set<std::string> held_;
  std::set<std::string> opening_;
  std::vector<std::string> closed_;
};

}  // namespace velaro::relay

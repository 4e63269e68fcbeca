#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "test_member.h"
#include "wire/group_records.h"

namespace velaro::group::testing {

struct Participant {
  TestMember member;
  Bytes state;  // the group state, or the key-package store before joining

  explicit Participant(std::uint8_t seed_byte) : member(seed_byte) {}
  Bytes seed() const { return member.device.dk_seed.to_bytes(); }
  const std::string& sid() const { return member.sid; }
};

// People 0, 1, 2, … and the members of one group among them, each keeping
// its state. `Functions` gives the group functions that process, merge and
// report: the engine's own or the API's.
template <class Functions>
class MembersFixture : public ::testing::Test {
 protected:
  std::deque<Participant> people;
  std::vector<std::size_t> members;  // who is in the group, in join order

  Participant& person(std::size_t index) {
    while (people.size() <= index) people.emplace_back(static_cast<std::uint8_t>(0x41 + people.size()));
    return people[index];
  }

  // Every member but the sender processes the message and keeps the result.
  std::map<std::size_t, GroupProcessed> deliver(std::size_t sender, const Bytes& message) {
    std::map<std::size_t, GroupProcessed> seen;
    for (std::size_t index : members) {
      if (index == sender) continue;
      GroupProcessed processed = Functions::process(person(index).state, message);
      person(index).state = processed.state;
      seen.emplace(index, std::move(processed));
    }
    return seen;
  }

  // The committer merges its commit once every other member processed it;
  // members whom the commit removed leave the list.
  std::map<std::size_t, GroupProcessed> commit(std::size_t committer, const GroupOut& out) {
    auto seen = deliver(committer, out.commit);
    EXPECT_EQ(Functions::process(out.state, out.commit).kind, "own");
    person(committer).state = Functions::merge(out.state);
    std::erase_if(members,
                  [&](std::size_t index) { return seen.contains(index) && seen.at(index).self_removed; });
    return seen;
  }

  GroupInfo info(std::size_t index) { return Functions::info(person(index).state); }

  // Every member sees the same group.
  void expect_agreement() {
    const GroupInfo first = info(members.front());
    for (std::size_t index : members) EXPECT_EQ(info(index), first) << "person " << index;
  }
};

}  // namespace velaro::group::testing

/*
 * Feeds raw payloads straight into the engine's referral and contact-copy handlers, then checks
 * their return value and the maps or copy job they leave on the account. The base fixture creates
 * an identity and fixes the time the expiries are measured from; a derived fixture adds a waiting
 * copy job that parts are delivered to. Both table suites build their cases before a fixture
 * exists, so payloads that depend on the time are functions of it and the others are plain
 * strings.
 */
#include <gtest/gtest.h>

#include <functional>

#include "runtime/virtual_clock.h"
#include "support/direct_client.h"
#include "support/qt_await.h"

// What a received referral or contact-copy part leaves behind. Nothing here
// reaches the relay: one client with its own identity and the real core.
namespace velaro::app::testing {
namespace VELARO_FILE_SCOPE {

using velaro::testing::await;
using Json = nlohmann::ordered_json;

// 366 days of 86,400 seconds, so a year that contains a leap day still fits.
constexpr std::int64_t yearAhead = 31'622'400;
constexpr std::int64_t week = 604'800;

class ReferralRulesTest : public ::testing::Test {
 protected:
  // No socket is opened, since connect() is not called, so the endpoint is just a value the client
  // has to be given. The time is read once the identity exists and then serves as the base for the
  // expectations.
  ReferralRulesTest()
      : client(RelayEndpoint{.host = QStringLiteral("localhost:9"), .caFile = {}}, clock, "carol") {
    await(client.createIdentity());
    now = clock.nowSeconds();
  }

  models::SubAccount& account() { return *client.account; }
  // Delivers the payload in an otherwise default Inbound, so a verdict can depend on nothing but
  // the text and the account. The result is the handler's own: true when the referral was
  // recorded.
  bool referral(const std::string& payload) {
    Inbound inner;
    inner.payload = QByteArray::fromStdString(payload);
    return client.engine.referrals.deliverReferral(account(), inner);
  }
  bool part(const models::Friend& sender, const std::string& payload) {
    Inbound inner;
    inner.payload = QByteArray::fromStdString(payload);
    return client.engine.referrals.deliverContactCopy(client.account, sender, inner);
  }

  // Declared before the client, which is constructed with a reference to it; members are built in
  // declaration order and destroyed in reverse.
  VirtualClock clock{1'800'000'000'000};
  DirectClient client;
  std::int64_t now = 0;
};

struct ReferralCase {
  const char* name;
  // Takes the time as an argument because the table is filled at registration, before the fixture
  // has a clock.
  std::function<Json(std::int64_t now)> payload;  // a string value is sent as it is
  bool recorded;
  bool tokenRegistered;
};

Json referralOf(std::int64_t expires) { return {{"sid", "P-peer"}, {"t", "tok"}, {"e", expires}}; }

class ReferralPayloads : public ReferralRulesTest, public ::testing::WithParamInterface<ReferralCase> {};

// Checks two results separately: whether the sid was recorded, and whether the token was
// registered. A bad expiry costs just the token, while a field of the wrong type costs the whole
// referral.
TEST_P(ReferralPayloads, RecordTheReferredSidAndAtMostATokenWithinAYear) {
  const Json payload = GetParam().payload(now);
  // dump() would put quotes around a string, so abc would be sent as a JSON string and not as
  // plain text. Taking the string itself also lets the broken JSON case through unchanged.
  const std::string text = payload.is_string() ? payload.get<std::string>() : payload.dump();
  EXPECT_EQ(referral(text), GetParam().recorded);
  const QString referred = payload.is_string() ? QString::fromStdString(text) : QStringLiteral("P-peer");
  if (GetParam().recorded) {
    ASSERT_TRUE(account().referrals.find(referred));
    // The referral lasts a week from now whatever expiry its token carries, even for the token
    // that ends a year ahead.
    EXPECT_EQ(*account().referrals.find(referred), now + week);
  } else {
    EXPECT_EQ(account().referrals.size(), 0);
  }
  // The token must be in both maps or in neither: one ties it to the referred sid, the other holds
  // its expiry.
  EXPECT_EQ(account().referralInvites.contains("tok"), GetParam().tokenRegistered);
  EXPECT_EQ(account().invites.contains("tok"), GetParam().tokenRegistered);
}

// The expiry bounds are tested to the second. An expiry of now + 31,622,400 still registers the
// token and one second more does not; an expiry equal to now already counts as over. In the last
// two of these the sid is recorded all the same.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReferralPayloads,
    ::testing::Values(
        ReferralCase{"PlainTextIsTheSid", [](auto) { return Json("abc"); }, true, false},
        ReferralCase{"TokenEndingAYearAhead", [](auto at) { return referralOf(at + yearAhead); }, true, true},
        ReferralCase{"TokenEndingLater", [](auto at) { return referralOf(at + yearAhead + 1); }, true, false},
        ReferralCase{"TokenEndedNow", [](auto at) { return referralOf(at); }, true, false},
        ReferralCase{"NullTokenAndExpiry",
                     [](auto) {
                       // Null counts as absent here, so the sid is taken without a token.
                       return Json{{"sid", "P-peer"}, {"t", nullptr}, {"e", nullptr}};
                     },
                     true, false},
        ReferralCase{"SidNotText",
                     [](auto) {
                       return Json{{"sid", 5}};
                     },
                     false, false},
        ReferralCase{"TokenNotText",
                     [](auto) {
                       // Unlike null, a number as the token refuses the referral, although its sid
                       // is good.
                       return Json{{"sid", "P-peer"}, {"t", 5}};
                     },
                     false, false},
        ReferralCase{"EmptySid",
                     [](auto) {
                       return Json{{"sid", ""}};
                     },
                     false, false},
        ReferralCase{"BrokenJson", [](auto) { return Json("{\"sid\":"); }, false, false}),
    [](const auto& test) { return std::string(test.param.name); });

// Both forms of payload are tried, since the sid reaches the check by a different path in plain
// text and in JSON.
TEST_F(ReferralRulesTest, OurOwnSidIsNoReferral) {
  EXPECT_FALSE(referral(account().sid().toStdString()));
  EXPECT_FALSE(referral(Json{{"sid", account().sid().toStdString()}}.dump()));
  EXPECT_EQ(account().referrals.size(), 0);
}

TEST_F(ReferralRulesTest, AnInviteWeAlreadyHaveIsNotHandedToTheReferredSid) {
  // The held invite ends at now + 60 and the referral offers now + 3,600. Finding 60 afterwards
  // shows that the entry was not overwritten; the sid is still recorded.
  account().invites.insertOrAssign("tok", models::timeFromSeconds(now + 60));
  EXPECT_TRUE(referral(referralOf(now + 3'600).dump()));
  EXPECT_FALSE(account().referralInvites.contains("tok"));
  EXPECT_EQ(models::unixSeconds(*account().invites.find("tok")), now + 60);
  EXPECT_TRUE(account().referrals.contains("P-peer"));
}

// Both maps start with 100 entries, and one more has to push one out of each. They choose
// differently, and the data is laid out to tell the two rules apart.
TEST_F(ReferralRulesTest, AHundredReferralsKeepTheLatestAndAHundredTokensDropTheOldest) {
  for (int i = 0; i < 100; ++i) {
    const QString sid = QStringLiteral("S-%1").arg(i);
    // S-40 ends at now + 5 and the others between now + 1,000 and now + 1,099, so the entry that
    // ends first is neither the first nor the last inserted.
    account().referrals.insertOrAssign(sid, i == 40 ? now + 5 : now + 1'000 + i);
    const QString token = QStringLiteral("tok-%1").arg(i);
    account().invites.insertOrAssign(token, models::timeFromSeconds(now + 3'600));
    account().referralInvites.insertOrAssign(token, sid);
  }
  EXPECT_TRUE(referral(Json{{"sid", "P-peer"}, {"t", "tok-new"}, {"e", now + 3'600}}.dump()));
  EXPECT_EQ(account().referrals.size(), 100);
  EXPECT_FALSE(account().referrals.contains("S-40"));
  EXPECT_TRUE(account().referrals.contains("P-peer"));
  EXPECT_EQ(account().referralInvites.size(), 100);
  EXPECT_FALSE(account().referralInvites.contains("tok-0"));
  // The dropped token has to leave both maps, or it would stay usable as an invite that no
  // referral accounts for.
  EXPECT_FALSE(account().invites.contains("tok-0"));
  EXPECT_TRUE(account().referralInvites.contains("tok-new"));
}

// Part indexes count from zero, so a list of two parts has indexes 0 and 1.
Json copyPart(std::int64_t index, std::int64_t parts, Json contacts = Json::array()) {
  return {{"from", {{"u", "alice"}, {"n", "Alice A."}}}, {"part", index}, {"parts", parts}, {"c", contacts}};
}

class ContactCopyParts : public ReferralRulesTest {
 protected:
  // The base constructor has already run, so the account exists and now is set. A part is measured
  // against this job's source sid.
  ContactCopyParts() {
    models::ContactCopyJob job;
    job.from = source.sid;
    job.at = now;
    account().copyIn = job;
  }
  models::Friend source{QStringLiteral("A-old")};
};

// Part 1 comes first and is sent twice, then part 0 completes the list. B-bob is in both parts but
// is kept once, and the entry with a 65-character sid is skipped without refusing its part. The
// result follows arrival, B-bob before C-carol, and not the part numbers.
TEST_F(ContactCopyParts, PartsInAnyOrderCompleteTheListAndStartTheRequestsOnce) {
  const Json first = Json::array({{{"s", "B-bob"}, {"u", "bob"}}, {{"s", std::string(65, 'x')}}});
  const Json second = Json::array({{{"s", "C-carol"}, {"n", "Carol"}}, {{"s", "B-bob"}, {"u", "bob"}}});
  EXPECT_TRUE(part(source, copyPart(1, 2, first).dump()));
  EXPECT_FALSE(account().copyIn->listComplete());
  EXPECT_TRUE(part(source, copyPart(1, 2, first).dump()));
  EXPECT_TRUE(part(source, copyPart(0, 2, second).dump()));
  EXPECT_TRUE(account().copyIn->listComplete());
  EXPECT_EQ(client.state.contactCopies, 1);
  const auto& copied = account().copyIn->c;
  ASSERT_EQ(copied.size(), 2);
  EXPECT_EQ(copied[0].s, "B-bob");
  EXPECT_EQ(copied[1].s, "C-carol");
  EXPECT_EQ(copied[1].n, "Carol");
  EXPECT_EQ(account().copyIn->name, "Alice A.");
}

struct RefusedPart {
  const char* name;
  std::string payload;
};

class RefusedParts : public ContactCopyParts, public ::testing::WithParamInterface<RefusedPart> {};

// The sender is the expected one and the job is waiting, so the refusal can come from nothing but
// the payload. A count of 0 means that no part has fixed the total yet.
TEST_P(RefusedParts, LeaveTheJobAsItWas) {
  EXPECT_FALSE(part(source, GetParam().payload));
  EXPECT_EQ(account().copyIn->parts, 0);
  EXPECT_TRUE(account().copyIn->got.isEmpty());
  EXPECT_EQ(client.state.contactCopies, 0);
}

// Index 2 of 2 is out of range because the last valid index is 1.
INSTANTIATE_TEST_SUITE_P(Cases, RefusedParts,
                         ::testing::Values(RefusedPart{"TooManyParts", copyPart(0, 101).dump()},
                                           RefusedPart{"PartBeyondTheCount", copyPart(2, 2).dump()},
                                           RefusedPart{"NoParts", copyPart(0, 0).dump()},
                                           RefusedPart{"ListMissing", Json{{"part", 0}, {"parts", 1}}.dump()},
                                           RefusedPart{"NotJson", "contacts"}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(ContactCopyParts, OnlyTheExpectedSourceAndCountAreTaken) {
  EXPECT_FALSE(part(models::Friend(QStringLiteral("Z-other")), copyPart(0, 1).dump()));
  // The first accepted part fixes the total at 2, so the next one, which claims 3, is refused and
  // leaves the total alone.
  EXPECT_TRUE(part(source, copyPart(0, 2).dump()));
  EXPECT_FALSE(part(source, copyPart(1, 3).dump()));
  EXPECT_EQ(account().copyIn->parts, 2);
  // Part 1 of 2 is the very part still missing; with the job marked done it is refused and the
  // list is not completed.
  account().copyIn->done = true;
  EXPECT_FALSE(part(source, copyPart(1, 2).dump()));
  EXPECT_EQ(client.state.contactCopies, 0);
}

}  // namespace
}  // namespace velaro::app::testing

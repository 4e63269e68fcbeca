/*
 * Checks which web destinations may be contacted, first by single address and then by whole url.
 * checkDestination takes the host from the url, turns it into addresses through the resolver it is
 * given and throws RefusedDestination when the rules forbid it. Most cases use a resolver with a
 * fixed table, so no network is needed; the last test uses the system's own.
 */
#include "web/destination_rules.h"

#include <gtest/gtest.h>

#include "support/qt_await.h"
#include "web/fake_resolver.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

using testing::FakeResolver;
using velaro::testing::await;

TEST(DestinationRulesTest, InternalAddresses) {
  const struct {
    const char* address;
    bool internal;
  } cases[] = {
      {"127.0.0.1", true},       {"127.8.8.8", true},    {"10.1.2.3", true},          {"172.16.0.1", true},
      {"172.31.255.255", true},  {"172.32.0.1", false},  {"192.168.1.1", true},       {"169.254.169.254", true},
      {"100.64.0.1", true},      {"0.0.0.0", true},      {"224.0.0.1", true},         {"255.255.255.255", true},
      {"8.8.8.8", false},        {"93.184.216.34", false}, {"::1", true},             {"::", true},
      {"fe80::1", true},         {"fd12:3456::1", true}, {"::ffff:127.0.0.1", true},  {"::ffff:10.0.0.1", true},
      {"::ffff:8.8.8.8", false}, {"2001:4860:4860::8888", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isInternalAddress(QHostAddress(QString::fromLatin1(c.address))), c.internal) << c.address;
  }
}

TEST(DestinationRulesTest, HostsAreJudgedByTheirAddresses) {
  FakeResolver resolver;
  resolver.names[QStringLiteral("public.example")] = {QHostAddress(QStringLiteral("93.184.216.34"))};
  // One public and one private address: a single internal one is enough to refuse the host.
  resolver.names[QStringLiteral("sneaky.example")] = {QHostAddress(QStringLiteral("93.184.216.34")),
                                                      QHostAddress(QStringLiteral("192.168.0.10"))};
  resolver.names[QStringLiteral("loop.example")] = {QHostAddress(QStringLiteral("127.0.0.1"))};
  const struct {
    const char* url;
    DestinationRules rules;
    bool allowed;
  } cases[] = {
      {"https://public.example/x", {}, true},
      {"https://sneaky.example/x", {}, false},
      {"https://unknown.example/x", {}, false},
      {"https://loop.example/x", {}, false},
      {"https://loop.example/x", {true, false}, true},
      {"http://127.0.0.1:8080/", {}, false},
      {"http://127.0.0.1:8080/", {true, false}, true},
      {"http://127.0.0.1:8080/", {true, true}, false},
      {"https://93.184.216.34/", {}, true},
      {"https://93.184.216.34/", {false, true}, false},
      {"https://[fe80::1]/", {true, false}, false},
      {"https://10.0.0.1/", {true, false}, false},
  };
  for (const auto& c : cases) {
    bool allowed = true;
    try {
      await(checkDestination(QUrl(QString::fromLatin1(c.url)), c.rules, resolver));
    } catch (const RefusedDestination&) {
      allowed = false;
    }
    EXPECT_EQ(allowed, c.allowed) << c.url << " loopback=" << c.rules.allowLoopback;
  }
}

TEST(DestinationRulesTest, OtherSpellingsOfLoopbackAreRefused) {
  SystemHostResolver resolver;
  // 2130706433 is 127 * 2^24 + 1, the same number as 0x7f000001, and both mean 127.0.0.1.
  for (const char* url : {"http://localhost/", "http://127.1/", "http://2130706433/", "http://0x7f000001/",
                          "http://[::ffff:7f00:1]/"}) {
    EXPECT_THROW(await(checkDestination(QUrl(QString::fromLatin1(url)), {}, resolver)), RefusedDestination) << url;
  }
}

}  // namespace
}  // namespace velaro::app

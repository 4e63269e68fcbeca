/*
 * Runs sync_call on small bound functions and compares the raw answer bytes. The binding names the
 * function and the row describes its arguments, its result and whether it can fail. The first byte
 * of an answer tells the outcome: 0 for a value, 1 for an error, 3 for a panic. Arguments that
 * don't match the data length exactly end as panics.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "call_support.h"
#include "dispatch/calls.h"
#include "test_rows.h"
#include "wire/api/files.h"
#include "wire/api/messaging.h"
#include "wire/api/storage.h"

namespace velaro::dispatch::testing {
namespace VELARO_FILE_SCOPE {

struct EchoBinding : Wired<&echo> {};

std::vector<std::string> one_preset() { return {"a"}; }
struct PresetsBinding : Wired<&one_preset> {};

// Takes plain Bytes although the row it is bound to below declares a secret argument, so the call
// has to convert.
Bytes reversed(Bytes seed) { return Bytes(seed.rbegin(), seed.rend()); }
struct ReverseBinding : Wired<&reversed> {};

Bytes call_echo(const ArgumentBytes& args) {
  return take(sync_call<SyncEcho, EchoBinding>(args.data, args.capacity, args.length));
}

TEST(SyncCall, OutcomeTable) {
  EXPECT_EQ(call_echo(arguments(std::string("abc"))), text_message(0, "abc"));
  // The error text with its cause, and nothing after it.
  EXPECT_EQ(call_echo(arguments(std::string("error"))), text_message(1, "出错了\n\nCaused by:\n    原因"));
  // A panic is action code 3, never 1.
  EXPECT_EQ(panic_of(call_echo(arguments(std::string("panic")))), "boom");
}

TEST(SyncCall, ArgumentsThatDoNotFillTheDataExactlyArePanics) {
  const Bytes abc = encoded(std::string("abc"));
  // "abc" encodes to 7 bytes, a 4-byte length and 3 characters; the extra zero makes 8 while
  // reading stops at 7.
  Bytes longer = abc;
  longer.push_back(0);

  Bytes result = call_echo(raw_arguments(longer, 8));
  EXPECT_EQ(panic_of(result), "assertion `left == right` failed: data length 8, read position 7");

  // One byte less: the bytes are there, so the read ends past the data length.
  result = call_echo(raw_arguments(abc, 6));
  EXPECT_EQ(panic_of(result), "assertion `left == right` failed: data length 6, read position 7");

  // The length field agrees with the data, so only the text check can refuse this: 0xFF occurs
  // nowhere in valid UTF-8.
  result = call_echo(raw_arguments({3, 0, 0, 0, 'a', 0xFF, 'c'}, 7));
  EXPECT_TRUE(panic_of(result).starts_with("invalid utf-8")) << panic_of(result);
}

TEST(SyncCall, AnEmptyBufferIsAZeroArgumentCall) {
  using Presets = wire::Row<99, "voice_presets", wire::Mode::sync, wire::Module::voice_fx, wire::NoArgs,
                            wire::StringListValue, wire::Failure::cannot_fail>;
  std::uint8_t* data = allocate_buffer(8);
  const Bytes result = take(sync_call<Presets, PresetsBinding>(data, 8, 0));
  // After the outcome come the list count 1, the string length 1 and the letter.
  EXPECT_EQ(result, message(0, {1, 0, 0, 0, 1, 0, 0, 0, 'a'}));

  // Leftover bytes in the data are refused.
  data = allocate_buffer(8);
  EXPECT_EQ(take(sync_call<Presets, PresetsBinding>(data, 8, 1))[0], 3);
}

TEST(SyncCall, SecretsAreMarkedByTheirRows) {
  EXPECT_TRUE(arguments_hold_secrets<wire::api::SignInvite>);
  EXPECT_TRUE(arguments_hold_secrets<wire::api::SealLocal>);
  EXPECT_FALSE(arguments_hold_secrets<wire::api::Sha256>);
  // The extra parentheses keep the macro from splitting its argument at the comma between the
  // template arguments.
  EXPECT_TRUE((wire::carries<CoreResult<wire::api::LocalDbKey>, SecretBytes>));
  EXPECT_FALSE((wire::carries<CoreResult<wire::api::RandomKey>, SecretBytes>));
}

TEST(SyncCall, SecretArgumentsReachBytesParametersAsCopies) {
  using Reverse = wire::Row<66, "local_db_key", wire::Mode::sync, wire::Module::storage,
                            wire::api::LocalDbKeyArgs, wire::SecretValue, wire::Failure::can_fail>;
  // The buffer has 4 length bytes and 3 data bytes, hence 7 for both capacity and length.
  const Bytes result =
      take(sync_call<Reverse, ReverseBinding>(arguments(SecretBytes::copy_of(Bytes{1, 2, 3})).data, 7, 7));
  EXPECT_EQ(result, message(0, {3, 0, 0, 0, 3, 2, 1}));
}

}  // namespace
}  // namespace velaro::dispatch::testing

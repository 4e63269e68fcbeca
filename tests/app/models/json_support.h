#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <string>
#include <string_view>

#include "bindings/secret_bytes.h"
#include "models/json_codec.h"

// Helpers of the model tests: golden JSON texts are written by hand, parsed
// once and compared in their compact form.
namespace velaro::app::models::testing {

inline Json parsed(std::string_view text) { return Json::parse(text); }

// The compact text of a golden JSON, whatever its layout in the test.
inline std::string compact(std::string_view text) { return parsed(text).dump(); }

inline QByteArray filled(qsizetype size, int byte) { return QByteArray(size, static_cast<char>(byte)); }

inline SecretBytes secretFilled(qsizetype size, int byte) { return SecretBytes::copyOf(filled(size, byte)); }

// Reading a golden and writing the record again gives the same text.
template <class Read, class Write>
void expectRereads(std::string_view golden, Read read, Write write) {
  EXPECT_EQ(write(read(parsed(golden))).dump(), compact(golden));
}

}  // namespace velaro::app::models::testing

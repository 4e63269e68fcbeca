#pragma once

#include "base/bytes.h"
#include "wire/files_records.h"

// The chunked file cipher over bytes held in memory. The format is the one
// that the streaming forms (file_stream.h) read and write.
namespace velaro::files {

// Checks the size cap, then the key; returns the ciphertext and its SHA-256.
EncryptedFile encrypt_file(ByteView key, ByteView plaintext);

// Checks no digest. Fails with "文件解密失败" for a chunk that does not
// authenticate, and with "文件最后一块之后还有多余数据" when a full chunk
// authenticates only as the last one, so bytes follow the real end.
Bytes decrypt_file(ByteView key, ByteView ciphertext);

}  // namespace velaro::files

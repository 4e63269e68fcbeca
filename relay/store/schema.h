#pragma once

#include <string_view>

namespace velaro::relay {

// Created on first start; every statement is idempotent.
inline constexpr std::string_view kSchema = R"sql(
CREATE TABLE IF NOT EXISTS bundles (
  sid TEXT PRIMARY KEY,
  ik BLOB NOT NULL,
  dk_pub BLOB NOT NULL,
  dk_created INTEGER NOT NULL,
  dk_sig BLOB NOT NULL,
  ek_pub BLOB NOT NULL,
  ek_created INTEGER NOT NULL,
  ek_expires INTEGER NOT NULL,
  ek_sig BLOB NOT NULL,
  updated_at INTEGER NOT NULL
);

CREATE TABLE IF NOT EXISTS inbox (
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  sid TEXT NOT NULL,
  id TEXT NOT NULL,
  ts INTEGER NOT NULL,
  key_id TEXT NOT NULL,
  eph TEXT NOT NULL,
  nonce TEXT NOT NULL,
  ct TEXT NOT NULL,
  push TEXT,
  received_at INTEGER NOT NULL,
  UNIQUE (sid, id)
);
CREATE INDEX IF NOT EXISTS inbox_by_sid ON inbox (sid, seq);
CREATE INDEX IF NOT EXISTS inbox_by_age ON inbox (received_at);

CREATE TABLE IF NOT EXISTS push (
  sid TEXT NOT NULL,
  token TEXT NOT NULL,
  platform TEXT NOT NULL,
  key BLOB NOT NULL,
  dk_pub BLOB NOT NULL,
  updated_at INTEGER NOT NULL,
  PRIMARY KEY (sid, token)
);

CREATE TABLE IF NOT EXISTS groups (
  gid TEXT PRIMARY KEY,
  epoch INTEGER NOT NULL,
  token_hash BLOB NOT NULL,
  last_seq INTEGER NOT NULL,
  created_at INTEGER NOT NULL
);

CREATE TABLE IF NOT EXISTS group_tokens (
  gid TEXT NOT NULL REFERENCES groups (gid) ON DELETE CASCADE,
  epoch INTEGER NOT NULL,
  token_hash BLOB NOT NULL,
  end_seq INTEGER,
  PRIMARY KEY (gid, epoch)
);
CREATE INDEX IF NOT EXISTS group_tokens_by_hash ON group_tokens (gid, token_hash);

CREATE TABLE IF NOT EXISTS group_items (
  gid TEXT NOT NULL REFERENCES groups (gid) ON DELETE CASCADE,
  seq INTEGER NOT NULL,
  id TEXT NOT NULL,
  epoch INTEGER NOT NULL,
  kind TEXT NOT NULL,
  data TEXT,
  data_url TEXT,
  data_sha256 TEXT,
  created_at INTEGER NOT NULL,
  PRIMARY KEY (gid, seq),
  UNIQUE (gid, id)
);
CREATE INDEX IF NOT EXISTS group_items_by_age ON group_items (created_at);

CREATE TABLE IF NOT EXISTS blobs (
  id TEXT PRIMARY KEY,
  kind TEXT NOT NULL,
  owner TEXT NOT NULL,
  size INTEGER NOT NULL,
  ct_size INTEGER NOT NULL,
  ct_sha256 BLOB NOT NULL,
  multipart INTEGER NOT NULL,
  upload_token_hash BLOB NOT NULL,
  upload_id TEXT NOT NULL,
  complete INTEGER NOT NULL,
  created_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS blobs_by_expiry ON blobs (expires_at);

CREATE TABLE IF NOT EXISTS blob_parts (
  blob_id TEXT NOT NULL REFERENCES blobs (id) ON DELETE CASCADE,
  part_number INTEGER NOT NULL,
  size INTEGER NOT NULL,
  etag TEXT NOT NULL,
  PRIMARY KEY (blob_id, part_number)
);
)sql";

}  // namespace velaro::relay

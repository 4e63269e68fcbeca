/*
 * Declares one registration function per topic and runs them on a single context, whose router
 * then serves the endpoints.
 */
#pragma once

#include "relay_context.h"

// The HTTP endpoints, one file per topic.
namespace velaro::relay {

void add_inbox_routes(RelayContext& ctx);
void add_bundle_routes(RelayContext& ctx);
void add_push_routes(RelayContext& ctx);
void add_group_routes(RelayContext& ctx);
void add_blob_routes(RelayContext& ctx);
void add_object_routes(RelayContext& ctx);
void add_turn_routes(RelayContext& ctx);
void add_call_routes(RelayContext& ctx);
void add_translate_routes(RelayContext& ctx);
void add_fault_routes(RelayContext& ctx);

inline void add_all_routes(RelayContext& ctx) {
  add_inbox_routes(ctx);
  add_bundle_routes(ctx);
  add_push_routes(ctx);
  add_group_routes(ctx);
  add_blob_routes(ctx);
  add_object_routes(ctx);
  add_turn_routes(ctx);
  add_call_routes(ctx);
  add_translate_routes(ctx);
  // Decided once, at registration: enabling faults after this call adds no fault routes.
  if (ctx.faults_enabled()) add_fault_routes(ctx);
}

}  // namespace velaro::relay

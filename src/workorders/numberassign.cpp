/*
 * Registers wonumasl under its own name; without both a session and data the assigner does
 * nothing.
 */
#include "workorders/numberassign.h"

#include "workorders/numbering.h"

namespace workorders {

void addNumberAssigners(lookups::Lookups& set) {
  set.addAssigner("wonumasl", [](const lookups::LookupContext& ctx, const std::string&) {
    if (ctx.session && ctx.data) wonumasl(*ctx.session, *ctx.data, ctx.caption);
  });
}

}  // namespace workorders

// What the data upkeep registers: Index Data Files and System Update (after either the System menu drops down again), the table export, backup and restore.
#pragma once

namespace runtime {
class Registry;
}

namespace upkeep {

void install(runtime::Registry& registry);

}  // namespace upkeep

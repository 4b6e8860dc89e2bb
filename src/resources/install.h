// What the resource, inventory and account pickers register with the lookups.
#pragma once

namespace runtime {
class Registry;
}

namespace resources {

void install(runtime::Registry& registry);

}  // namespace resources

// What the lookup dispatch registers: the dispatcher tables.
#pragma once

namespace runtime {
class Registry;
}

namespace locations {

void install(runtime::Registry& registry);

}  // namespace locations

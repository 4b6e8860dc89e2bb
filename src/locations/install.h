// What the lookup dispatch registers: the dispatcher tables and the number assigners.
#pragma once

namespace runtime {
class Registry;
}

namespace locations {

void install(runtime::Registry& registry);

}  // namespace locations

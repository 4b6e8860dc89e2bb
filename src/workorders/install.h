// What the work order subsystem registers: the work order type and priority pickers and their code-table forms.
#pragma once

namespace runtime {
class Registry;
}

namespace workorders {

void install(runtime::Registry& registry);

}  // namespace workorders

// What the road inventory registers: the road class and surface type code-table forms.
#pragma once

namespace runtime {
class Registry;
}

namespace roads {

void install(runtime::Registry& registry);

}  // namespace roads

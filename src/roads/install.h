// What the road inventory registers: the road master form, the drive-by inspection, the road
// class and surface type code-table forms, and the dispatchers poproad, poproad2 and poproadi.
#pragma once

namespace runtime {
class Registry;
}

namespace roads {

void install(runtime::Registry& registry);

}  // namespace roads

// What the application shell registers: the lookup dispatcher its System Variables form calls.
#pragma once

namespace runtime {
class Registry;
}

namespace shell {

void install(runtime::Registry& registry);

}  // namespace shell

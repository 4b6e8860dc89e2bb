#include "resources/install.h"

#include "runtime/registry.h"

namespace resources {

void install(runtime::Registry&) {}

}  // namespace resources

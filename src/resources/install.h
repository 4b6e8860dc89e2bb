// What the resource, inventory and account pickers register: the employee, payroll employee,
// pay type, crew, worksheet and user pickers, the work code, custom code and project code
// pickers, the inventory material, location and code pickers, the equipment, vehicle,
// cost-table material and expenditure account pickers, and the requisition item, garage
// requisition, vendor and constituent pickers, by the names the dispatchers open them with.
#pragma once

namespace lookups {
class Lookups;
}

namespace runtime {
class Registry;
}

namespace resources {

void install(runtime::Registry& registry);
// The employee, payroll, pay type, crew, worksheet and user pickers into the set.
void addPeoplePickers(lookups::Lookups& lookups);

}  // namespace resources

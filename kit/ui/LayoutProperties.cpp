/*
 * Finds the setter added under the name and runs it; a name with no setter gives NotThisClass.
 */
#include "kit/ui/LayoutProperties.h"

namespace kit {

LayoutProperties::Outcome LayoutProperties::apply(View& view, const std::string& name, const Value& value) const {
    auto setter = setters_.find(name);
    return setter == setters_.end() ? Outcome::NotThisClass : setter->second(view, value);
}

}  // namespace kit

/*
 * Holds Object's out-of-line destructor and the class-name lookup that strips the qualification
 * from a demangled type name.
 */
#include "kit/foundation/Object.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

namespace kit {

Object::~Object() = default;

std::string demangledClassName(const char* mangled) {
    int status = 0;
    char* raw = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = (status == 0 && raw) ? raw : mangled;
    std::free(raw);
    // Drop namespaces and template arguments' outer qualification: "kit::View" -> "View".
    auto angle = name.find('<');
    // Only a "::" before the first '<' counts: "kit::Box<kit::View>" is cut after "kit::", giving
    // "Box<kit::View>".
    auto cut = name.rfind("::", angle == std::string::npos ? std::string::npos : angle);
    return cut == std::string::npos ? name : name.substr(cut + 2);
}

std::string Object::className() const { return demangledClassName(typeid(*this).name()); }

}  // namespace kit

#pragma once
// The properties a layout file may set on the views of one class: for each name, how
// its value is read and applied. A class's static registerLayoutProperties adds its
// own after its base class's; a class that adds none inherits its base's function.

#include <functional>
#include <map>
#include <string>

#include "kit/foundation/Value.h"
#include "kit/ui/View.h"

namespace kit {

class LayoutProperties {
public:
    enum class Outcome { Applied, BadValue, NotThisClass };

    // A property of views of class T: read turns the file's value into an optional,
    // whose value apply (a function or a member function) gives the view. A name added
    // again replaces the earlier one, so a subclass can read a property its own way.
    template <class T, class Read, class Apply>
    void add(const std::string& name, Read read, Apply apply) {
        setters_[name] = [read, apply](View& view, const Value& value) {
            // A cross cast: T may be a trait of the class rather than a view.
            auto* target = dynamic_cast<T*>(&view);
            if (!target) return Outcome::NotThisClass;
            auto parsed = read(value);
            if (!parsed) return Outcome::BadValue;
            std::invoke(apply, *target, *parsed);
            return Outcome::Applied;
        };
    }

    bool contains(const std::string& name) const { return setters_.count(name) > 0; }
    // NotThisClass also for a name that is not here.
    Outcome apply(View& view, const std::string& name, const Value& value) const;

private:
    std::map<std::string, std::function<Outcome(View&, const Value&)>> setters_;
};

}  // namespace kit

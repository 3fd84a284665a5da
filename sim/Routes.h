#pragma once
// Which handler answers a request: by path, and for the operation endpoints (one
// path, the operation in the "method" parameter) by path and operation. Each
// service's handlers are installed from their own file.

#include <functional>
#include <map>
#include <string>
#include <utility>

#include "sim/Call.h"
#include "sim/Reply.h"
#include "sim/World.h"

namespace sim {

using Handler = std::function<Reply(const Call&, World&)>;

class Routes {
public:
    static constexpr const char* kBusOperations = "/v1/bus/mbcommonservice";

    void add(std::string path, Handler handler);
    void addOperation(std::string path, std::string operation, Handler handler);
    // Every path under the prefix ("/tiles/" for "/tiles/15/26700/14260.png").
    void addPrefix(std::string prefix, Handler handler);
    // The operation's handler, else the path's, else the longest matching prefix's;
    // nullptr when none is known.
    const Handler* find(const Call& call) const;
    // The prefix that serves the path, "" when none: faults can be set for all of it.
    std::string prefixOf(const std::string& path) const;

private:
    std::map<std::pair<std::string, std::string>, Handler> handlers_;  // (path, operation or "")
    std::map<std::string, Handler> prefixes_;
};

}  // namespace sim

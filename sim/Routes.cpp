/*
 * Maps a request to its handler by trying an exact (path, operation) entry, then the path alone,
 * then the longest registered prefix.
 */
#include "sim/Routes.h"

namespace sim {

void Routes::add(std::string path, Handler handler) { handlers_[{std::move(path), ""}] = std::move(handler); }

void Routes::addOperation(std::string path, std::string operation, Handler handler) {
    handlers_[{std::move(path), std::move(operation)}] = std::move(handler);
}

void Routes::addPrefix(std::string prefix, Handler handler) { prefixes_[std::move(prefix)] = std::move(handler); }

const Handler* Routes::find(const Call& call) const {
    if (call.has("method"))
        if (auto it = handlers_.find({call.path, call.param("method")}); it != handlers_.end()) return &it->second;
    if (auto it = handlers_.find({call.path, ""}); it != handlers_.end()) return &it->second;
    std::string prefix = prefixOf(call.path);
    // at() cannot throw here, because prefixOf returns either "" or a key of prefixes_.
    return prefix.empty() ? nullptr : &prefixes_.at(prefix);
}

std::string Routes::prefixOf(const std::string& path) const {
    std::string best;
    for (const auto& [prefix, handler] : prefixes_)
        if (path.starts_with(prefix) && prefix.size() > best.size()) best = prefix;
    return best;
}

}  // namespace sim

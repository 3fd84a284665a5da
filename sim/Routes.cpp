#include "sim/Routes.h"

namespace sim {

void Routes::add(std::string path, Handler handler) { handlers_[{std::move(path), ""}] = std::move(handler); }

void Routes::addOperation(std::string path, std::string operation, Handler handler) {
    handlers_[{std::move(path), std::move(operation)}] = std::move(handler);
}

const Handler* Routes::find(const Call& call) const {
    if (call.has("method"))
        if (auto it = handlers_.find({call.path, call.param("method")}); it != handlers_.end()) return &it->second;
    auto it = handlers_.find({call.path, ""});
    return it == handlers_.end() ? nullptr : &it->second;
}

}  // namespace sim

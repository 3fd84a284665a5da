/*
 * Builds the transit-search request from the endpoints and the settings, queues it on one shared
 * HTTP engine, and hands the read reply to the delegate through finish(). Each search holds at
 * most one operation, and the callbacks reach the search only through a weak pointer.
 */
#include "kit/map/TransitSearch.h"

#include <cstdio>
#include <string>

#include "kit/foundation/Settings.h"
#include "kit/map/TransitReplyReader.h"
#include "kit/map/TransitSearchError.h"
#include "kit/net/HttpEngine.h"

namespace kit {

namespace {

// One engine for every search, made on first use and never destroyed: an answer may
// still be on its way when the process ends.
net::HttpEngine& engine() {
    static auto* shared = new net::HttpEngine;
    return *shared;
}

std::string position(Coordinate2D c) {
    char text[64];
    // Six decimals, latitude first: (22.5431, 114.0579) becomes "22.543100,114.057900".
    std::snprintf(text, sizeof text, "%.6f,%.6f", c.latitude, c.longitude);
    return text;
}

void addEndpoint(Value& parameters, const std::string& key, const TransitEndpoint& endpoint) {
    // The name is always sent, even when empty; the position only when it is not (0, 0).
    parameters.set(key + "_name", endpoint.name());
    if (endpoint.hasPosition()) parameters.set(key, position(endpoint.position()));
}

}  // namespace

TransitSearch::~TransitSearch() {
    if (operation_) operation_->cancel();
}

bool TransitSearch::search(std::string_view city, const TransitEndpoint& start, const TransitEndpoint& end) {
    const std::string host = Settings::shared().string("hosts.mapService");
    auto unusable = [](const TransitEndpoint& e) { return e.name().empty() && !e.hasPosition(); };
    if (city.empty() || unusable(start) || unusable(end) || host.empty()) return false;

    Value parameters = Value::dictionary({{"city", city}, {"policy", policy_}});
    addEndpoint(parameters, "origin", start);
    addEndpoint(parameters, "destination", end);
    // The earlier operation is cancelled before its pointer is replaced.
    if (operation_) operation_->cancel();
    operation_ = make<net::HttpOperation>("http://" + host + "/transit/search", parameters, "GET");
    operation_->setTag(className());
    // The callbacks hold only a weak pointer, so a pending request does not keep the search alive
    // and a destroyed search gets no answer.
    std::weak_ptr<TransitSearch> weak = weakSelf<TransitSearch>();
    operation_->onCompletion([weak](net::HttpOperation& op) {
        auto reply = TransitReplyReader::read(op.responseData());
        if (auto self = weak.lock()) self->finish(reply.code, reply.result);
    });
    operation_->onError([weak](net::HttpOperation&, const net::HttpError&) {
        // A failed request still answers, with kNetwork and an empty result, so the delegate never
        // gets null.
        if (auto self = weak.lock()) self->finish(TransitSearchError::kNetwork, make<TransitResult>());
    });
    engine().enqueue(operation_);
    return true;
}

void TransitSearch::finish(int code, const std::shared_ptr<TransitResult>& result) {
    // Cleared before the delegate is called, so a search the delegate starts from inside the
    // callback keeps its new operation.
    operation_.reset();
    if (auto d = delegate()) d->didGetTransitResult(*this, result, code);
}

}  // namespace kit

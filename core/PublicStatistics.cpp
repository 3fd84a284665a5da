/*
 * Forwards each usage event and page view to the statistics client unchanged; timed events and
 * page views are paired, each begin matched by an end with the same name and label, primary key or
 * page.
 */
#include "core/PublicStatistics.h"

#include "kit/services/Statistics.h"

using kit::services::Statistics;

void Public::event(std::string_view name) { Statistics::event(name); }

void Public::beginEvent(std::string_view name, std::string_view label) { Statistics::beginEvent(name, label); }

void Public::endEvent(std::string_view name, std::string_view label) { Statistics::endEvent(name, label); }

void Public::beginEvent(std::string_view name, std::string_view primaryKey, const kit::Dictionary& attributes) {
    Statistics::beginEvent(name, primaryKey, attributes);
}

// Ends the event begun with this primary key by the three-argument beginEvent.
void Public::endEventPrimarykey(std::string_view name, std::string_view primaryKey) {
    Statistics::endEventPrimaryKey(name, primaryKey);
}

void Public::beginLogPageView(std::string_view page) { Statistics::beginLogPageView(page); }

void Public::endLogPageView(std::string_view page) { Statistics::endLogPageView(page); }

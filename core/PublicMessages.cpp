/*
 * Shows short toasts through the global popup and keeps a debugging log as a list of texts in the
 * standard settings store, saved at once by setAndSynchronize.
 */
#include "core/PublicMessages.h"

#include <string>

#include "kit/foundation/UserDefaults.h"
#include "util/GlobalPopupAlert.h"

namespace {

kit::UserDefaults& messagesStore() { return kit::UserDefaults::standard(); }

void setAndSynchronize(kit::Value value, std::string key) {
    messagesStore().setObject(std::move(value), std::move(key));
    messagesStore().synchronize();
}

}  // namespace

void Public::alertOK(std::string_view title, std::string_view message) {
    // Example: title "Saved" and message "Done" give "Saved\nDone"; an empty title leaves the
    // message alone.
    std::string text = title.empty() ? std::string(message) : std::string(title) + "\n" + std::string(message);
    alertAndTime(text, 1.5);
}

void Public::alertAndTime(std::string_view text, kit::TimeInterval seconds) {
    GlobalPopupAlert::show(std::string(text), seconds);
}

void Public::logToFile(std::string_view text) {
    // The whole list is read, extended and written back, so it keeps every entry until clearLogs
    // empties it.
    kit::Array logs = messagesStore().arrayForKey(kLogsKey);
    logs.emplace_back(text);
    setAndSynchronize(std::move(logs), kLogsKey);
}

void Public::showLogs() {
    // Only a debugging build would print the entries; this one reads them and shows nothing.
    (void)messagesStore().arrayForKey(kLogsKey);
}

void Public::clearLogs() { setAndSynchronize(kit::Array{}, kLogsKey); }

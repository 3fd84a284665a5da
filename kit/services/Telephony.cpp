/*
 * Holds the simulated provider as an optional value behind a mutex: present means a SIM card,
 * empty means none. Getters record the call, then read under the lock and return copies.
 * setProvider, clearProvider and resetForTests replace the value whole, so the three fields always
 * change together.
 */
#include "kit/services/Telephony.h"

#include <mutex>
#include <optional>

#include "kit/services/CallLog.h"

namespace kit::services {

namespace {

struct Provider {
    std::string countryCode;
    std::string networkCode;
    std::string name;
};

const Provider kDefaultProvider{"460", "00", "中国移动"};

struct TelephonyState {
    std::mutex mutex;
    // Starts as the default provider, so a card is present until clearProvider runs.
    std::optional<Provider> provider = kDefaultProvider;
};

TelephonyState& telephonyState() {
    static TelephonyState s;
    return s;
}

// The provider's field, or "" without a provider.
std::string read(std::string Provider::*field) {
    std::lock_guard lock(telephonyState().mutex);
    // A member pointer picks the field, so the three getters share one lock and one no-card check;
    // &Provider::name yields the carrier name.
    return telephonyState().provider ? (*telephonyState().provider).*field : std::string();
}

}  // namespace

bool Telephony::hasCellularProvider() {
    CallLog::record("Telephony.hasCellularProvider", {});
    std::lock_guard lock(telephonyState().mutex);
    return telephonyState().provider.has_value();
}

std::string Telephony::mobileCountryCode() {
    CallLog::record("Telephony.mobileCountryCode", {});
    return read(&Provider::countryCode);
}

std::string Telephony::mobileNetworkCode() {
    CallLog::record("Telephony.mobileNetworkCode", {});
    return read(&Provider::networkCode);
}

std::string Telephony::carrierName() {
    CallLog::record("Telephony.carrierName", {});
    return read(&Provider::name);
}

void Telephony::setProvider(std::string_view mobileCountryCode, std::string_view mobileNetworkCode,
                            std::string_view carrierName) {
    std::lock_guard lock(telephonyState().mutex);
    telephonyState().provider =
        Provider{std::string(mobileCountryCode), std::string(mobileNetworkCode), std::string(carrierName)};
}

void Telephony::clearProvider() {
    std::lock_guard lock(telephonyState().mutex);
    telephonyState().provider.reset();
}

void Telephony::resetForTests() {
    std::lock_guard lock(telephonyState().mutex);
    // Assigns a copy of the default, so a test that changed or cleared the provider starts again
    // from a card.
    telephonyState().provider = kDefaultProvider;
}

}  // namespace kit::services

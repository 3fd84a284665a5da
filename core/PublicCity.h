#pragma once
// The rider's current city, kept in the settings store: its number names the per-city
// settings keys and the folder of the city's line data.

#include <string>
#include <string_view>

// Settings keys of the current city.
inline constexpr const char* kCityNumberKey = "cityNumber";
inline constexpr const char* kCityNameKey = "cityName";
// Posted (object none) by the home screen once the rider has changed the city, in this
// order: the first has no observer; on the second the more tab, whose entries depend
// on the city, rebuilds them.
inline constexpr const char* kStationChangeCityNotification = "StationChangeCity";
inline constexpr const char* kReloadDataNotification = "reloadData";

namespace Public {

// The current city, "860515" (深圳) until one is chosen.
std::string cityNumber();
std::string cityName();
// Stores both only when neither is empty.
void setCityName(std::string_view name, std::string_view number);
bool isSetCity();
bool isDefaultCity();
// A settings key kept per city: the base key, "_" and the current city's number.
std::string perCityKey(std::string_view base);
// The support group number(s) of the current city.
std::string qqNumber();

}  // namespace Public

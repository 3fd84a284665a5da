#pragma once
// One direction of a bus line: its stations in order, the buses now in service on it,
// and the rider's waiting station. Turns a bus into the arrival text of the board and
// the bus map, and tells whether the line runs at a given time of day.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/Car.h"
#include "core/Station.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Value.h"
#include "kit/location/Location.h"

class SubBus {
public:
    // Reads the line-direction keys of the bus API when the value is a dictionary:
    // "id" (else "sublineid"), "sublineid2", "end_station2", "name" (else "line_name"),
    // "original_name", "start_station", "end_station", "price", "service_time",
    // "isopen" and "direction". Stations, buses and the waiting station stay empty.
    static std::shared_ptr<SubBus> initWithDict(const kit::Value& dict);
    static std::vector<std::shared_ptr<SubBus>> buildUpWithValue(const kit::Value& value);

    // "还没发车", "已经过站", "已经到站", "即将到站，请做好准备" or "还有3站,约2分5秒":
    // where the bus stands relative to `referStation` / `referIndex`.
    std::string tipFromCar(const Car& car) const;
    // The time part of that text: "2分5秒", "2分", "5秒"; "0秒" when under a second.
    static std::string waitText(double waittime);
    // The bus has passed the waiting station, or is leaving it.
    bool isExceedStation(const Car& car) const;
    // "首末班06:30-22:30 全程2元"; without a fare the text ends in the blank.
    std::string description() const;
    // Whether the time of day of the date lies within the first well-formed range of
    // `service_time`, its end extended by ten minutes; no usable range means always.
    bool isService(kit::TimeInterval date) const;
    // -1 before the range, 0 within, 1 after.
    int comparService(kit::TimeInterval date) const;
    // Index of the first station with that key; 0 when there is none.
    int32_t calculateIndexFromStationKey(int64_t stationKey) const;
    // The same, but -1 when the line has no station of that key.
    int32_t indexOfStationKey(int64_t stationKey) const;

    // The local line store (`Db`). Nothing in the application reads it; these are kept
    // so that its paths can be built. Positions there are micro-degrees in the map
    // platform's system ("bd_lat", "bd_lng").
    // The distinct names of the open lines, in name order.
    static std::vector<std::string> dataFromDb();
    // Line directions from the rows of a query over `lines`, their version included.
    static std::vector<std::shared_ptr<SubBus>> dataFromSQL(const std::string& sql);
    // The open directions, and those of the lines their original names name, by name
    // and direction.
    static std::vector<std::shared_ptr<SubBus>> allOpenLines();
    // Forgets a direction and its stations.
    static void deleteWithID(int64_t key);
    // One direction with its stations, its opposite and the waiting station nearest to
    // the position (map coordinates); nullptr when the store has no such direction.
    static std::shared_ptr<SubBus> buildWithIDAndCoordinate(int64_t key, kit::Coordinate2D coordinate);
    // The same near the device's last known position; without one, no waiting station.
    static std::shared_ptr<SubBus> buildWithID(int64_t key);
    // The directions whose name or original name is the given name, ignoring case, with
    // their stations.
    static std::vector<std::shared_ptr<SubBus>> buildFromWhere(std::string_view name);
    // buildFromWhere with this direction's name.
    std::vector<std::shared_ptr<SubBus>> buildRecently() const;
    // The station of `stations` nearest to the position becomes the waiting station.
    void buildReferStation(kit::Coordinate2D coordinate);
    void buildStationsFromDb();
    // The other direction of the same line name becomes `returnKey` / `returnEndStation`.
    void buildReturnLine();

    int64_t key() const { return key_; }
    void setKey(int64_t key) { key_ = key; }
    // The opposite direction; 0 when the line runs one way only.
    int64_t returnKey() const { return returnKey_; }
    void setReturnKey(int64_t returnKey) { returnKey_ = returnKey; }
    const std::string& returnEndStation() const { return returnEndStation_; }
    void setReturnEndStation(std::string station) { returnEndStation_ = std::move(station); }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& original_name() const { return original_name_; }
    void setOriginal_name(std::string name) { original_name_ = std::move(name); }
    const std::string& begin_station() const { return begin_station_; }
    void setBegin_station(std::string station) { begin_station_ = std::move(station); }
    const std::string& end_station() const { return end_station_; }
    void setEnd_station(std::string station) { end_station_ = std::move(station); }
    // Fare in yuan.
    const std::string& price() const { return price_; }
    void setPrice(std::string price) { price_ = std::move(price); }
    // "HH:mm-HH:mm" ranges separated by ",".
    const std::string& service_time() const { return service_time_; }
    void setService_time(std::string serviceTime) { service_time_ = std::move(serviceTime); }
    // The line has real-time service.
    bool isOpen() const { return isOpen_; }
    void setIsOpen(bool isOpen) { isOpen_ = isOpen; }
    int32_t direction() const { return direction_; }
    void setDirection(int32_t direction) { direction_ = direction; }
    // Data version of the local line store.
    int64_t update_at() const { return update_at_; }
    void setUpdate_at(int64_t version) { update_at_ = version; }

    const std::vector<std::shared_ptr<Station>>& stations() const { return stations_; }
    void setStations(std::vector<std::shared_ptr<Station>> stations) {
        stations_ = std::move(stations);
        stationIndexes_.clear();
    }
    // Track points, dictionaries with "lat" and "lng"; filled by the screens that draw it.
    const kit::Array& latlngs() const { return latlngs_; }
    void setLatlngs(kit::Array latlngs) { latlngs_ = std::move(latlngs); }
    // The waiting station and its index in `stations`.
    const std::shared_ptr<Station>& referStation() const { return referStation_; }
    void setReferStation(std::shared_ptr<Station> station) { referStation_ = std::move(station); }
    int32_t referIndex() const { return referIndex_; }
    void setReferIndex(int32_t index) { referIndex_ = index; }
    // The get-off station of the get-off reminder.
    const std::shared_ptr<Station>& clockStation() const { return clockStation_; }
    void setClockStation(std::shared_ptr<Station> station) { clockStation_ = std::move(station); }
    // Buses now in service.
    const std::vector<std::shared_ptr<Car>>& cars() const { return cars_; }
    void setCars(std::vector<std::shared_ptr<Car>> cars) { cars_ = std::move(cars); }

private:
    int64_t key_ = 0;
    int64_t returnKey_ = 0;
    std::string returnEndStation_;
    std::string name_;
    std::string original_name_;
    std::string begin_station_;
    std::string end_station_;
    std::string price_;
    std::string service_time_;
    bool isOpen_ = false;
    int32_t direction_ = 0;
    int64_t update_at_ = 0;
    std::vector<std::shared_ptr<Station>> stations_;
    // Station key to its first index, built when first asked: every bus of every answer
    // is placed by key, on lines of thousands of stations.
    mutable std::unordered_map<int64_t, int32_t> stationIndexes_;
    kit::Array latlngs_;
    std::shared_ptr<Station> referStation_;
    int32_t referIndex_ = 0;
    std::shared_ptr<Station> clockStation_;
    std::vector<std::shared_ptr<Car>> cars_;
};

// Whether a line direction the file cache brought can be opened. One without an id came
// from a reply or a file it could not read, and would open as a nameless screen without
// stations.
inline bool isKnownLine(const std::shared_ptr<SubBus>& line) { return line && line->key() > 0; }

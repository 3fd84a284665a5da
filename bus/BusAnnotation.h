#pragma once
// What the line maps place: a station of the line (with its name as title), a bus in
// service, or the bubble of the selected bus. The model it shows moves with it.

#include <memory>
#include <string>
#include <variant>

#include "core/Car.h"
#include "core/Station.h"
#include "kit/map/Annotation.h"

class BusAnnotation : public kit::Annotation {
    KIT_OBJECT;

protected:
    explicit BusAnnotation(kit::Coordinate2D coordinate = {}) : coordinate_(coordinate) {}

public:
    // A bus, a station, or nothing yet.
    using Model = std::variant<std::monostate, std::shared_ptr<Car>, std::shared_ptr<Station>>;

    static std::shared_ptr<BusAnnotation> annotationWithCoordinate(kit::Coordinate2D coordinate);

    kit::Coordinate2D coordinate() const override { return coordinate_; }
    // Moves the views of the maps that show it.
    void setCoordinate(kit::Coordinate2D coordinate);
    // The station's name on a station pin; none on a bus.
    std::string title() const override { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    // "begin_end" on the extra pin that marks the first or the last station.
    std::string subtitle() const override { return subtitle_; }
    void setSubtitle(std::string subtitle) { subtitle_ = std::move(subtitle); }

    const Model& car() const { return car_; }
    void setCar(Model car) { car_ = std::move(car); }
    // The model when it is of that kind, else nullptr.
    std::shared_ptr<Car> bus() const;
    std::shared_ptr<Station> station() const;

private:
    kit::Coordinate2D coordinate_;
    std::string title_;
    std::string subtitle_;
    Model car_;
};

#pragma once
// A car on the car map: its coordinate, its plate as the title, the distance text as
// the subtitle, and the car itself for its detail.

#include <memory>
#include <string>

#include "carservice/VyxCar.h"
#include "kit/map/Annotation.h"

class VyxCarAnnotation : public kit::Annotation {
    KIT_OBJECT;

protected:
    explicit VyxCarAnnotation(kit::Coordinate2D coordinate) : coordinate_(coordinate) {}

public:
    static std::shared_ptr<VyxCarAnnotation> annotationWithCoordinate(kit::Coordinate2D coordinate) {
        return kit::make<VyxCarAnnotation>(coordinate);
    }

    kit::Coordinate2D coordinate() const override { return coordinate_; }
    std::string title() const override { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    std::string subtitle() const override { return subtitle_; }
    void setSubtitle(std::string subtitle) { subtitle_ = std::move(subtitle); }
    const std::shared_ptr<VyxCar>& vyxCar() const { return vyxCar_; }
    void setVyxCar(std::shared_ptr<VyxCar> car) { vyxCar_ = std::move(car); }

private:
    kit::Coordinate2D coordinate_;
    std::string title_;
    std::string subtitle_;
    std::shared_ptr<VyxCar> vyxCar_;
};

#include "kit/map/Annotation.h"

#include "kit/map/MapView.h"

namespace kit {

void Annotation::coordinateDidChange() {
    // A copy: a map may drop the annotation while it moves its view.
    const auto maps = maps_;
    for (const auto& weak : maps)
        if (auto map = weak.lock()) map->annotationDidMove(*this);
}

}  // namespace kit

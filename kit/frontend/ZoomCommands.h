#pragma once
// Console commands for zooming a picture in a scroll view, as a rider does with two
// fingers or a double tap:
//   pinch F          the front-most zoomable scroll view zooms by the factor F
//   doubletap WHAT   two quick taps on what `tap` would touch

namespace kit {

class Driver;

void registerZoomCommands(Driver& driver);

}  // namespace kit

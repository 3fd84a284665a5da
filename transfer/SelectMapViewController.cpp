/*
 * Shows a map in BD-09 coordinates with a cross-hair fixed over its centre, a locate button and a
 * hint strip along the bottom. The rider drags the map, and the right bar button sends the map's
 * centre to the delegate, then pops. The controller is the map's delegate only while on screen:
 * viewWillAppear attaches it, while viewWillDisappear and the destructor detach it, so position
 * updates never reach a screen that has left. Only the first position update can recentre the map.
 */
#include "transfer/SelectMapViewController.h"

#include "kit/ui/Device.h"
#include "kit/ui/Font.h"
#include "kit/ui/NavigationController.h"
#include "util/ViewControllerHelpers.h"
#include "util/ViewHelpers.h"

namespace {

// The strip along the bottom of the map that tells the rider what to do.
constexpr double kStripHeight = 32;
// Between the locate button and the strip.
constexpr double kLocateMargin = 10;

// Both parts at zero count as no coordinate given.
bool isZero(kit::Coordinate2D c) { return c.latitude == 0 && c.longitude == 0; }

}  // namespace

SelectMapViewController::~SelectMapViewController() {
    if (mapView_) mapView_->setDelegate({});
}

void SelectMapViewController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    isFirst_ = true;
    configureLeftBarButtonUniformly(*this);
    std::weak_ptr<SelectMapViewController> weak = weakSelf<SelectMapViewController>();
    configureRightBarButtonItemImage(*this, kit::Image::named("nav_enter.png"), [weak](kit::Control&) {
        if (auto self = weak.lock()) self->submit();
    });

    const kit::Device& device = kit::Device::current();
    const double width = device.screenSize.width;
    // The map fills the area below the navigation bar, and the cross, button and strip are placed
    // from this width and height.
    const double height = device.applicationFrame().height() - device.navigationBarHeight;

    mapView_ = kit::make<kit::MapView>(kit::Rect(0, 0, width, height), kit::MapCoordinateSystem::Bd09);
    mapView_->setShowsUserLocation(true);
    mapView_->setZoomLevel(kZoomLevel);
    // Only a coordinate with both parts non-zero centres the map here; otherwise it keeps its
    // default centre.
    if (coordinate_.latitude != 0 && coordinate_.longitude != 0) mapView_->setCenterCoordinate(coordinate_);
    view()->addSubview(mapView_);

    auto crossImage = kit::Image::named("selectmap_cross.png");
    // The cross is as big as its image, or zero if the image is missing, and sits over the map's
    // centre, which is the point submit() sends. It ignores touches so drags reach the map.
    auto cross = imageViewWithFrame(kit::Rect({}, crossImage ? crossImage->size() : kit::Size()), crossImage);
    cross->setCenter(mapView_->center());
    cross->setBackgroundColor(kit::Color::clear());
    cross->setUserInteractionEnabled(false);
    view()->addSubview(cross);

    auto locateImage = kit::Image::named("selectmap_location.png");
    const kit::Size locateSize = locateImage ? locateImage->size() : kit::Size();
    // Centred horizontally and resting kLocateMargin above the strip: a height of 500 and a
    // 40-point image give y = 500 - 40 - 10 - 32 = 418.
    auto locate = buttonWithFrame(kit::Rect((width - locateSize.width) / 2,
                                            height - locateSize.height - kLocateMargin - kStripHeight,
                                            locateSize.width, locateSize.height),
                                  weak, [weak](kit::Control&) {
                                      if (auto self = weak.lock()) self->location();
                                  },
                                  locateImage);
    view()->addSubview(locate);

    const kit::Rect strip(0, height - kStripHeight, width, kStripHeight);
    view()->addSubview(imageViewWithFrame(strip, kit::Image::named("label_bg.png")));
    view()->addSubview(labelWithFrame(strip, "拖动地图调整位置", kit::Color::white(), kit::TextAlignment::Center,
                                      kit::Font::boldSystemFont(kit::Font::systemFontSize())));
}

void SelectMapViewController::viewWillAppear(bool animated) {
    kit::ViewController::viewWillAppear(animated);
    mapView_->setShowsUserLocation(true);
    mapView_->viewWillAppear();
    mapView_->setDelegate(weakSelf<SelectMapViewController>());
}

void SelectMapViewController::viewWillDisappear(bool animated) {
    kit::ViewController::viewWillDisappear(animated);
    mapView_->setShowsUserLocation(false);
    mapView_->viewWillDisappear();
    mapView_->setDelegate({});
}

void SelectMapViewController::didUpdateUserLocation(kit::MapView& mapView, const kit::Location& userLocation) {
    // Without a starting point the map follows the first fix only; with one it never
    // jumps away from where the rider is looking.
    if (isZero(coordinate_) && isFirst_) mapView.setCenterCoordinate(userLocation.coordinate(), true);
    isFirst_ = false;
}

void SelectMapViewController::location() {
    // Before any fix the user location is empty and the button does nothing.
    if (const auto& user = mapView_->userLocation()) mapView_->setCenterCoordinate(user->coordinate(), true);
}

void SelectMapViewController::submit() {
    auto delegate = delegate_.lock();
    // An ind_ outside 0 and 1 reports nothing, but the screen pops all the same.
    if (delegate && (ind_ == 0 || ind_ == 1)) delegate->didPickPoint(ind_ == 0, mapView_->centerCoordinate());
    if (auto navigation = navigationController()) navigation->popViewController(true);
}

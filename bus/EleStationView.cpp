/*
 * Draws one line direction as a horizontally scrolling strip of station columns, with the line's
 * buses placed on the road. build sizes the content so every column fits (never narrower than the
 * screen), adds the hidden get-off mark and the background, then calls tile. tile keeps views only
 * for columns around the current bounds, and during a glide also around the presentation bounds.
 * Columns that leave are parked in spare_ and reused by takeColumn, with showColumn resetting
 * every station-dependent property. marked_ and roadMark_ hold the waiting station that
 * paintColumn reads. changeCars fills fixed bus slots and records each bus's Spot, which
 * describeText reads back together with the line's stations.
 */
#include "bus/EleStationView.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "core/PublicMessages.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Text.h"
#include "kit/ui/Button.h"
#include "kit/ui/Device.h"
#include "kit/ui/Label.h"
#include "util/StringHelpers.h"
#include "util/ViewHelpers.h"

namespace {

// Columns: a gap of 25 points, then the station's column as wide as one character of
// the label font.
constexpr double kGap = 25;
// The background starts this far down; the road lies on its bottom edge.
constexpr double kBackgroundY = 30;
// The gap between the road's baseline and the top of each station name.
constexpr double kLabelSpacing = 3;
// Bus icons and their count badges sit above the background, which starts at kBackgroundY; each
// badge sits kBadgeOffsetX to the right of its icon's left edge.
constexpr double kBusY = 15;
constexpr double kBadgeY = 3;
constexpr double kBadgeOffsetX = 15;
constexpr double kCountFontSize = 9;
// Buses that move further than this jump instead of gliding.
constexpr double kGlideLimit = 50;
// The length of one bus glide in changeCars.
constexpr kit::TimeInterval kGlideDuration = 0.5;

// Each column is as wide as this font size, so every column position and label size depends on it.
double fontSize() { return kit::Font::smallSystemFontSize() + 2; }
// Used both as the strip's frame width and as its minimum content width.
double boardScreenWidth() { return kit::Device::current().screenSize.width; }

kit::ImagePtr image(const char* name) { return kit::Image::named(name); }
// A missing image measures as an empty size, so frames built from it collapse instead of failing.
kit::Size sizeOf(const kit::ImagePtr& image) { return image ? image->size() : kit::Size{}; }

// A station name set for reading top to bottom in a column one character wide:
// brackets take their vertical forms, a Latin letter after the first character is
// padded with spaces so that it wraps onto a line of its own, and a name of digits
// only ends in a line break. As on the phone, every replacement runs twice, so the
// padding is doubled.
std::string verticalName(const std::string& name) {
    // std::map applies the replacements in key order, and each key appears once, so a letter that
    // repeats in the name gets a single entry.
    std::map<std::string, std::string> replacements{{"(", "︵"}, {"（", "︵"}, {")", "︶"}, {"）", "︶"}};
    // The loop starts at 1, so a Latin letter in first place is left unpadded unless the same
    // letter also appears later.
    for (size_t i = 1; i < name.size(); ++i) {
        const char c = name[i];
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            const std::string letter(1, c);
            // For example, "K" becomes four spaces, "K", then two spaces.
            replacements[letter] = "    " + letter + "  ";
        }
    }
    auto replaceEvery = [&](std::string text) {
        for (const auto& [from, to] : replacements) text = kit::text::replaceAll(text, from, to);
        return text;
    };
    std::string changed = replaceEvery(name);
    // The check runs on the first pass's result, so a name that contains a bracket or a letter
    // never counts as digits. For example, "12" stays "12", gains the entry "12" → "12\n", and
    // comes out of the second pass as "12\n". An empty name is not counted as digits only.
    const bool digitsOnly = !changed.empty() && std::all_of(changed.begin(), changed.end(), [](char c) {
        return c >= '0' && c <= '9';
    });
    if (digitsOnly) replacements[changed] = changed + "\n";
    return replaceEvery(changed);
}

}  // namespace

// Only the line constructor sets sub_. A strip made from a frame builds nothing, and every later
// tile returns at its guard.
void EleStationView::didInit() {
    kit::ScrollView::didInit();
    if (sub_) build();
}

// Column i starts one gap in, then one pitch (gap plus font size) per earlier column. With a
// 14-point font, column 0 starts at 25 and column 2 at 25·2 + 25 + 28 = 103.
double EleStationView::columnX(int i) { return kGap * i + kGap + fontSize() * i; }

void EleStationView::build() {
    const int n = int(sub_->stations().size());
    // This equals columnX(n), the end of the last column plus one trailing gap. For example, 3
    // stations at 14 points need 142 points, so the screen width wins.
    const double contentWidth = std::max(kGap * n + kGap + fontSize() * n, boardScreenWidth());
    // The frame is set before background_ exists, so any layout pass this triggers reaches tile
    // and returns early.
    setFrame({0, 0, boardScreenWidth(), kHeight});
    setContentSize({contentWidth, kHeight});
    setBackgroundColor(kit::Color::clear());
    setShowsHorizontalScrollIndicator(false);
    setShowsVerticalScrollIndicator(false);
    setBounces(false);

    auto clock = image("ele_clock.png");
    // The mark is added first, so everything added later covers it; it stays hidden until
    // changeClockStation places it.
    clockImageView_ = imageViewWithFrame({{0, 0}, sizeOf(clock)}, clock);
    clockImageView_->setHidden(true);
    addSubview(clockImageView_);

    auto background = image("ele_bg.png");
    // The road is drawn upward from this line and the names downward from it.
    baseLine_ = kBackgroundY + sizeOf(background).height;
    background_ = imageViewWithFrame({0, kBackgroundY, contentWidth, sizeOf(background).height}, background);
    addSubview(background_);

    // The name of the waiting station is red from the start; the roads stay grey until
    // the waiting station is drawn.
    marked_ = indexOfStation(sub_->referStation());
    // marked_ is set but roadMark_ stays -1, so the first columns show a red name on all-grey
    // roads.
    tile(true);
}

std::string EleStationView::labelText(int i) const {
    // Numbers 1 to 9 get a leading space so they line up with two-digit numbers. For example,
    // index 4 gives " 5\n" followed by the vertical name.
    return std::string(i + 1 < 10 ? " " : "") + std::to_string(i + 1) + "\n" +
           verticalName(sub_->stations()[size_t(i)]->name());
}

kit::Rect EleStationView::labelFrame(int i, const std::string& text) const {
    // The label is two characters wide, less two points, so a two-digit number fits. Its height is
    // measured with the text wrapped to that width, so a longer name reaches further down.
    const double labelWidth = fontSize() * 2 - 2;
    return {columnX(i), baseLine_ + kLabelSpacing, labelWidth,
            heightWithFont(text, kit::Font::systemFont(fontSize()), labelWidth)};
}

void EleStationView::layoutSubviews() {
    kit::ScrollView::layoutSubviews();
    tile(true);
}

void EleStationView::boundsDidChange(kit::Size oldSize) {
    kit::ScrollView::boundsDidChange(oldSize);
    // Inside an animation block the glide is not recorded yet: the columns of where it
    // starts stay until the next turn or frame, when it is.
    const bool gliding = kit::View::isInsideAnimationBlock();
    // Outside an animation, far columns are dropped at once; inside one, they stay so that the
    // glide's start remains drawn.
    tile(!gliding);
    if (!gliding) return;
    // The follow-up layout pass and the zero-delay tile run once the glide is recorded, and both
    // see the in-flight bounds.
    setNeedsLayout();
    tileAfter(0);
}

void EleStationView::tile(bool dropFar) {
    // Nothing to tile before the strip is built (its frame is set first).
    if (!sub_ || !background_) return;
    const int n = int(sub_->stations().size());
    // What shows now and, while the strip glides, what the renderer draws on the way;
    // each with half a screen to either side, so a short scroll finds its columns made.
    const kit::Rect model = bounds();
    const kit::Rect shown = presentationBounds();
    // Half the visible width on each side; a negative width counts as zero.
    const double margin = std::max(model.width(), 0.0) / 2;
    const double pitch = kGap + fontSize();
    const double reach = fontSize() * 2;  // a name is wider than its column
    auto columnsAround = [&](const kit::Rect& r) {
        // An offset that is not a number shows no column.
        if (!std::isfinite(r.minX()) || !std::isfinite(r.maxX())) return std::pair{0, 0};
        // Clamping to one pitch before the start and one past the end keeps the floor and the int
        // conversion in range.
        const double limit = double(n) * pitch + kGap;
        // Subtracting kGap converts an x position to a column index, because column i starts at
        // kGap + i·pitch. With pitch 39, minX 390 and width 320, from = 390 − 160 − 28 − 25 = 177
        // and first = 4. Then to = 710 + 160 − 25 = 845 and last = 22, before clamping to n.
        const double from = std::clamp(r.minX() - margin - reach - kGap, -pitch, limit);
        const double to = std::clamp(r.maxX() + margin - kGap, -pitch, limit);
        const int first = std::clamp(int(std::floor(from / pitch)), 0, n);
        // last is never below first, so a range is never inverted.
        const int last = std::clamp(int(std::floor(to / pitch)) + 1, first, n);
        return std::pair{first, last};
    };
    std::pair<int, int> wanted[2] = {columnsAround(model), {0, 0}};
    // The renderer's origin differs from the model's only while the offset is animating.
    const bool inFlight = shown.origin != model.origin;
    if (inFlight) wanted[1] = columnsAround(shown);
    auto isWanted = [&](int i) {
        return std::any_of(std::begin(wanted), std::end(wanted),
                           [i](const auto& w) { return i >= w.first && i < w.second; });
    };

    if (dropFar) {
        // Every column outside both ranges is detached and parked in spare_ with its views intact.
        for (auto it = columns_.begin(); it != columns_.end();) {
            if (isWanted(it->first)) {
                ++it;
                continue;
            }
            it->second.road->removeFromSuperview();
            it->second.label->removeFromSuperview();
            it->second.button->removeFromSuperview();
            spare_.push_back(std::move(it->second));
            it = columns_.erase(it);
        }
    }
    for (const auto& [first, last] : wanted) {
        for (int i = first; i < last; ++i) {
            // lower_bound finds column i if it exists, or else the next existing column, which
            // becomes the insertion hint.
            auto next = columns_.lower_bound(i);
            if (next != columns_.end() && next->first == i) continue;
            // Drawn in station order, between the background and the buses.
            const kit::View* above = background_.get();
            if (next != columns_.begin()) above = std::prev(next)->second.button.get();
            Column column = takeColumn();
            showColumn(i, column);
            insertSubviewAbove(column.road, above);
            insertSubviewAbove(column.label, column.road.get());
            insertSubviewAbove(column.button, column.label.get());
            // Inserting into a std::map leaves next valid, so the hint and the later std::prev
            // lookups still hold.
            columns_.emplace_hint(next, i, std::move(column));
        }
    }
    // Once the glide ends, the columns it passed go.
    if (inFlight) {
        setNeedsLayout();
        // For each contentOffset animation, a retile is asked for when it ends; an animation
        // already past its end gives a delay of zero. Because tileAfter arms only once, the first
        // such request wins.
        for (const auto& animation : runningAnimations())
            if (animation.property == "contentOffset")
                tileAfter(std::max(animation.start + animation.duration - kit::Clock::currentTime(), 0.0));
    }
}

void EleStationView::tileAfter(double delay) {
    // At most one delayed retile is pending; the flag is cleared when it runs.
    if (tileArmed_) return;
    tileArmed_ = true;
    // The weak capture means a strip that is gone before the delay ends gets no call.
    kit::dispatch::after(delay, [weak = weakSelf<EleStationView>()] {
        auto self = weak.lock();
        if (!self) return;
        self->tileArmed_ = false;
        self->tile(true);
    });
}

EleStationView::Column EleStationView::takeColumn() {
    // Columns are reused from the back of spare_. A new column starts with empty frames and no
    // image, and showColumn fills them in.
    if (!spare_.empty()) {
        Column column = std::move(spare_.back());
        spare_.pop_back();
        return column;
    }
    Column column;
    column.road = imageViewWithFrame({}, nullptr);
    column.label = labelWithFrame({}, "", kit::Color::black(), kit::TextAlignment::Left,
                                  kit::Font::systemFont(fontSize()));
    column.label->setNumberOfLines(0);
    std::weak_ptr<EleStationView> weak = weakSelf<EleStationView>();
    // The action holds the strip only weakly, so parked buttons do not keep it alive.
    column.button = buttonWithFrame({}, weak, [weak](kit::Control& sender) {
        if (auto self = weak.lock()) self->homeChangeStation(sender);
    }, nullptr);
    return column;
}

void EleStationView::showColumn(int i, Column& column) const {
    const kit::Size roadSize = sizeOf(image("ele_road_grey.png"));
    // The road's frame is sized from the grey image before paintColumn chooses which image to
    // show.
    column.road->setFrame({columnX(i), baseLine_ - roadSize.height, roadSize.width, roadSize.height});
    column.road->setTag(kRoadTag + i);

    const std::string text = labelText(i);
    const kit::Rect frame = labelFrame(i, text);
    column.label->setText(text);
    column.label->setFont(kit::Font::systemFont(fontSize()));
    column.label->setFrame(frame);
    column.label->setTag(kLabelTag + i);

    // A reused button may still be highlighted from the station it showed before.
    column.button->setHighlighted(false);
    column.button->setFrame(frame);
    column.button->setTag(kButtonTag + i);
    // The console taps a station by its name.
    column.button->setAccessibilityLabel(sub_->stations()[size_t(i)]->name());
    paintColumn(i, column);
}

void EleStationView::paintColumn(int i, Column& column) const {
    const int b = roadMark_;
    // With roadMark_ = 5, columns 0–4 are grey, 5 is red and 6 onward are green; with -1, every
    // column is grey.
    column.road->setImage(image(b < 0 || i < b ? "ele_road_grey.png" : i == b ? "ele_road_red.png" : "ele_road_green.png"));
    column.label->setTextColor(i == marked_ ? kit::Color::red() : kit::Color::black());
}

void EleStationView::homeChangeStation(kit::Control& button) {
    // The station index comes back from the tag that showColumn set.
    const int i = button.tag() - kButtonTag;
    const auto& stations = sub_->stations();
    // The last station is refused, and so is any index past it. On a line with no stations every
    // tap is refused.
    if (i >= int(stations.size()) - 1) {
        Public::alertOK("", "不能选择终点站乘车");
        return;
    }
    // The strip never changes the station itself: the board decides. Nothing happens if the board
    // is gone.
    if (auto delegate = viewController()) delegate->changeStation(stations[size_t(i)]);
}

int EleStationView::indexOfStation(const std::shared_ptr<Station>& station) const {
    if (!station) return -1;
    const auto& stations = sub_->stations();
    const int byKey = sub_->indexOfStationKey(station->key());
    // The same object where the line has it, else the first of the same key.
    if (byKey >= 0 && stations[size_t(byKey)] != station) {
        auto same = std::find(stations.begin(), stations.end(), station);
        if (same != stations.end()) return int(same - stations.begin());
    }
    return byKey;
}

void EleStationView::changeStation(const std::shared_ptr<Station>& station) {
    // The drawing is updated before the line's referStation and referIndex. A null station clears
    // the mark, scrolls to the start and sets referIndex to 0.
    markStation(station);
    sub_->setReferStation(station);
    // referIndex comes from the line's own lookup by key, not from indexOfStation.
    sub_->setReferIndex(station ? sub_->calculateIndexFromStationKey(station->key()) : 0);
}

void EleStationView::markStation(const std::shared_ptr<Station>& station) {
    // Grey where the buses come from, red at the waiting station, green for the rest of
    // the way; all grey when the station is not on the line.
    const int b = indexOfStation(station);
    marked_ = roadMark_ = b;
    for (auto& [i, column] : columns_) paintColumn(i, column);
    // Scrolling goes to the waiting station's column, or to the start when no waiting station is
    // drawn.
    changeContentOffsetX(b >= 0 ? columnX(b) : 0);
}

void EleStationView::reloadFromLine(bool markAgain) {
    // A routine refresh with the same waiting station does not repaint or scroll; the buses are
    // redrawn every time.
    if (markAgain || indexOfStation(sub_->referStation()) != marked_) markStation(sub_->referStation());
    changeCars(true);
}

void EleStationView::changeContentOffsetX(double x) {
    // The column ends up 175 points plus six characters from the left edge, clamped to the
    // content. For example, x = 500 at 14 points gives 241. If the content is only a screen wide,
    // any positive offset is clamped to 0. The scroll is animated.
    double offset = x - 175 - fontSize() * 6;
    if (offset <= 0) offset = 0;
    else if (offset + boardScreenWidth() >= contentSize().width) offset = contentSize().width - boardScreenWidth();
    setContentOffset({offset, 0}, true);
}

void EleStationView::changeStationAndCars(const std::shared_ptr<Station>& station) {
    // Each bus's station index is recomputed from its station id before anything is drawn.
    for (const auto& car : sub_->cars()) car->setStationIndex(sub_->calculateIndexFromStationKey(car->stationId()));
    if (station) changeStation(station);
    // This runs whether or not a station was given.
    ifFirstAddCar(station);
    changeCars(true);
}

void EleStationView::ifFirstAddCar(const std::shared_ptr<Station>&) {
    // Nothing is added when the line has no stations, when the time is outside service hours, or
    // when buses are already present.
    if (sub_->stations().empty() || !sub_->isService(kit::Clock::currentTime()) || !sub_->cars().empty()) return;
    sub_->setCars({std::make_shared<Car>()});
}

double EleStationView::xFromCar(const Car& car) const {
    const double w = sizeOf(image("ele_bus_icon.png")).width;
    // A bus with key 0 is centred in the gap before the first column. A bus that has left a
    // station is centred in the gap after that column; any other bus is centred over its column.
    // With a 20-point icon and a 14-point font at column x = 103, these give 100 when at the
    // station and 119.5 after it.
    if (car.key() == 0) return (kGap - w) / 2;
    const double x = columnX(car.stationIndex());
    if (car.stationState() == Car::kStateLeft) return x + fontSize() + (kGap - w) / 2;
    return x + (fontSize() - w) / 2;
}

int EleStationView::countFromCar(const Car& car) const {
    const bool left = car.stationState() == Car::kStateLeft;
    // Buses are matched by station id and by whether they have left, and the bus itself is
    // included, so a lone bus counts 1.
    return int(std::count_if(sub_->cars().begin(), sub_->cars().end(), [&](const auto& other) {
        return other->stationId() == car.stationId() && (other->stationState() == Car::kStateLeft) == left;
    }));
}

EleStationView::Spot EleStationView::spotOfCar(const Car& car) const {
    Spot spot;
    // The kind and index decide the spot, because Spot's == compares only those two.
    if (car.key() == 0) spot.kind = Spot::BeforeLine;
    else spot.kind = car.stationState() == Car::kStateLeft ? Spot::AfterStation : Spot::AtStation;
    spot.index = car.stationIndex();
    spot.passed = sub_->isExceedStation(car);
    spot.count = countFromCar(car);
    return spot;
}

void EleStationView::changeCars(bool animated) {
    const auto& cars = sub_->cars();
    const kit::ImagePtr badgeImage = image("ele_count_bg.png");
    // Once a single bus jumps, every later bus in the same pass jumps too.
    bool glide = animated;
    drawnSpots_.clear();
    // Buses beyond kMaxBuses get no icon.
    for (int n = 0; n < kMaxBuses; ++n) {
        const Car* car = n < int(cars.size()) ? cars[size_t(n)].get() : nullptr;
        auto& icon = icons_[size_t(n)];
        auto& badge = badges_[size_t(n)];
        if (!car) {
            // Slots are always filled from the front, so the first empty slot means the slots
            // after it are empty too.
            if (!icon) break;
            icon->removeFromSuperview();
            if (badge) badge->removeFromSuperview();
            icon = nullptr;
            badge = nullptr;
            counts_[size_t(n)] = nullptr;
            continue;
        }
        // A bus past the waiting station gets the grey icon.
        auto picture = image(sub_->isExceedStation(*car) ? "ele_bus_icon_gray.png" : "ele_bus_icon.png");
        const double x = xFromCar(*car);
        const kit::Rect iconFrame{{x, kBusY}, sizeOf(picture)};
        const kit::Rect badgeFrame{{x + kBadgeOffsetX, kBadgeY}, sizeOf(badgeImage)};
        if (icon) {
            icon->setImage(picture);
            auto place = [&] {
                icon->setFrame(iconFrame);
                if (badge) badge->setFrame(badgeFrame);
            };
            // A move of 39 points glides, while a move of 80 points jumps.
            if (glide && std::abs(x - icon->frame().x()) <= kGlideLimit) {
                kit::View::animate(kGlideDuration, place);
            } else {
                place();
                glide = false;
            }
        } else {
            // A bus in a new slot appears in place without gliding; its badge holds a count label
            // that shares kCountLabelTag with every other badge.
            icon = imageViewWithFrame(iconFrame, picture);
            icon->setTag(kBusTag + n);
            badge = imageViewWithFrame(badgeFrame, badgeImage);
            badge->setTag(kBadgeTag + n);
            auto label = labelWithFrame(badge->bounds(), "0", kit::Color::white(), kit::TextAlignment::Center,
                                        kit::Font::systemFont(kCountFontSize));
            label->setTag(kCountLabelTag);
            badge->addSubview(label);
            counts_[size_t(n)] = label;
            addSubview(icon);
            addSubview(badge);
        }
        const int count = countFromCar(*car);
        if (badge) {
            if (counts_[size_t(n)]) counts_[size_t(n)]->setText(std::to_string(count));
            // A lone bus shows no badge.
            badge->setHidden(count < 2);
        }
        // The spots are rebuilt on each pass, in slot order, for describeText.
        drawnSpots_.push_back(spotOfCar(*car));
    }
}

void EleStationView::changeClockStation(const std::shared_ptr<Station>& station) {
    // The line records the station even when it is null; only placing the mark needs a station on
    // this line.
    sub_->setClockStation(station);
    if (!station) return;
    const int i = sub_->calculateIndexFromStationKey(station->key());
    if (i < 0 || i >= int(sub_->stations().size())) return;
    // The frame is computed from labelFrame, so the mark can be placed even when that column has
    // no views. It sits 10 points left of the name, just below it.
    const kit::Rect label = labelFrame(i, labelText(i));
    clockImageView_->setFrame({{label.x() - 10, label.maxY()}, clockImageView_->frame().size});
    clockImageView_->setHidden(false);
}

void EleStationView::clearData() {
    sub_->setCars({});
    // With no cars, every slot is emptied without animation.
    changeCars(false);
}

std::string EleStationView::describeText() const {
    if (!sub_) return "";
    // Buses that share a spot show as one icon with its count.
    std::vector<Spot> spots;
    for (const auto& spot : drawnSpots_)
        if (std::find(spots.begin(), spots.end(), spot) == spots.end()) spots.push_back(spot);
    auto busesAt = [&](Spot::Kind kind, int index) {
        std::string out;
        for (const auto& spot : spots) {
            // Before-line spots match whatever index is asked for.
            if (spot.kind != kind || (kind != Spot::BeforeLine && spot.index != index)) continue;
            out += " [车";
            if (spot.count > 1) out += "×" + std::to_string(spot.count);
            if (kind == Spot::BeforeLine) out += " 未发";
            else if (spot.passed) out += " 已过";
            out += "]";
        }
        return out;
    };
    const auto& stations = sub_->stations();
    const int waiting = indexOfStation(sub_->referStation());
    // The get-off station is named only while its mark is showing.
    const int getOff = clockImageView_ && !clockImageView_->isHidden() && sub_->clockStation()
                           ? sub_->calculateIndexFromStationKey(sub_->clockStation()->key())
                           : -1;
    std::string text = busesAt(Spot::BeforeLine, 0);
    for (int i = 0; i < int(stations.size()); ++i) {
        if (i > 0) text += " ›";
        text += " " + std::to_string(i + 1) + " " + stations[size_t(i)]->name();
        if (i == waiting) text += " (候车)";
        if (i == getOff) text += " (下车)";
        text += busesAt(Spot::AtStation, i);
        if (std::string between = busesAt(Spot::AfterStation, i); !between.empty()) text += " ›" + between;
    }
    // For example, this reads "[车 未发] 1 A (候车) [车×2] › [车 已过] › 2 B" for a bus not yet departed,
    // two buses at waiting station A, one passed bus between A and B, and station B.
    return kit::text::trim(text, " ");
}

#pragma once
// The line diagram of the arrival board: one line direction as a horizontal strip of
// stations with its buses on the road; a tap on a station asks its delegate (the
// board) to make it the waiting station.
//
// A line may have tens of thousands of stations, so only the station columns in and
// near what shows exist as views: as the strip scrolls, columns come into being (taken
// again from those that went) and those far away go. Everything else the diagram says
// (where buses stand, the waiting and get-off stations, what the console reads) comes
// from the line itself, not from the views.

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/Car.h"
#include "core/Station.h"
#include "core/SubBus.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/ScrollView.h"

namespace kit {
class Button;
class Control;
class Label;
}  // namespace kit

// Who the diagram asks when the rider taps a station.
class EleStationViewDelegate {
public:
    virtual ~EleStationViewDelegate() = default;
    virtual void changeStation(const std::shared_ptr<Station>& station) = 0;
};

class EleStationView : public kit::ScrollView {
    KIT_OBJECT;

public:
    // Subviews are found again by these tags; station i and bus slot n add to the base.
    // A station's column carries its tags only while it is in or near view.
    static constexpr int kRoadTag = 100;
    static constexpr int kBusTag = 300;
    static constexpr int kLabelTag = 500;
    static constexpr int kButtonTag = 700;
    static constexpr int kBadgeTag = 900;
    static constexpr int kCountLabelTag = 9898;
    // Buses further down the list get no icon.
    static constexpr int kMaxBuses = 10;
    static constexpr double kHeight = 280;

protected:
    // Builds the whole strip for the line direction.
    explicit EleStationView(std::shared_ptr<SubBus> sub) : sub_(std::move(sub)) {}
    // An empty strip of that frame.
    explicit EleStationView(kit::Rect frame) : kit::ScrollView(frame) {}

public:
    void didInit() override;

    const std::shared_ptr<SubBus>& sub() const { return sub_; }
    std::shared_ptr<EleStationViewDelegate> viewController() const { return viewController_.lock(); }
    void setViewController(std::weak_ptr<EleStationViewDelegate> board) { viewController_ = std::move(board); }
    // The get-off mark, hidden until a get-off station is set.
    const std::shared_ptr<kit::ImageView>& clockImageView() const { return clockImageView_; }

    // A station button's action: asks the board to make that station the waiting
    // station; the terminal cannot be chosen.
    void homeChangeStation(kit::Control& button);
    // Draws the line's buses as its live line has placed them, and its waiting station
    // when that changed or when asked to (which scrolls the strip back to it).
    void reloadFromLine(bool markAgain);
    // After a refresh: places the buses and, with a station, makes it the waiting station.
    void changeStationAndCars(const std::shared_ptr<Station>& station);
    // Marks the station as the waiting station and scrolls it into view.
    void changeStation(const std::shared_ptr<Station>& station);
    // The same without making it the line's waiting station: only the drawing.
    void markStation(const std::shared_ptr<Station>& station);
    // Scrolls so that a column at x stands a little left of the middle, within the strip.
    void changeContentOffsetX(double x);
    // Inside service hours a line without buses gets a bus that has not departed yet, so
    // the board can say so. The station plays no part.
    void ifFirstAddCar(const std::shared_ptr<Station>& station);
    // Moves the icons of the first ten buses to their spots; small moves glide when
    // animated, and after one jump the rest of the pass jumps too.
    void changeCars(bool animated);
    // Where the bus's icon stands.
    double xFromCar(const Car& car) const;
    // How many buses of the line share the bus's spot (the bus itself included).
    int countFromCar(const Car& car) const;
    // Shows the get-off mark under the station and remembers it as the line's get-off station.
    void changeClockStation(const std::shared_ptr<Station>& station);
    // Takes every bus off the strip.
    void clearData();

    // The strip as a rider reads it, on one line: stations in order with the waiting
    // station in brackets, and the buses where they stand.
    std::string describeText() const override;

    // Columns follow the bounds shown, those in flight while the strip glides included.
    void layoutSubviews() override;

protected:
    void boundsDidChange(kit::Size oldSize) override;

private:
    // Where a drawn bus stands, for describeText.
    struct Spot {
        enum Kind { BeforeLine, AtStation, AfterStation } kind = BeforeLine;
        int index = 0;
        bool passed = false;  // the grey icon: past the waiting station
        int count = 1;
        bool operator==(const Spot& o) const { return kind == o.kind && index == o.index; }
    };

    // One station's views: the road under it, its name read downwards and the button
    // over the name.
    struct Column {
        std::shared_ptr<kit::ImageView> road;
        std::shared_ptr<kit::Label> label;
        std::shared_ptr<kit::Button> button;
    };

    // Built once sub_ and the weak self exist.
    void build();
    // The left edge of station i's column.
    static double columnX(int i);
    // Where station i's name stands, as high as it reads downwards.
    kit::Rect labelFrame(int i, const std::string& text) const;
    std::string labelText(int i) const;
    // Makes the columns in and near the bounds shown now (and those in flight) and,
    // unless `dropFar` is false, lets the others go.
    void tile(bool dropFar);
    // Runs tile once more after `delay` on the clock, when a glide has ended.
    void tileAfter(double delay);
    Column takeColumn();
    // Sets every property of a column that depends on its station, so a column taken
    // again keeps nothing of the one it showed before.
    void showColumn(int i, Column& column) const;
    // The road's image and the name's colour, from the waiting station drawn.
    void paintColumn(int i, Column& column) const;
    // Station i of the line: the same object, else the first with the same key.
    int indexOfStation(const std::shared_ptr<Station>& station) const;
    Spot spotOfCar(const Car& car) const;

    std::shared_ptr<SubBus> sub_;
    std::weak_ptr<EleStationViewDelegate> viewController_;
    std::shared_ptr<kit::ImageView> clockImageView_;
    std::vector<Spot> drawnSpots_;
    std::shared_ptr<kit::ImageView> background_;
    // The road lies on this line; the names stand below it.
    double baseLine_ = 0;
    // The columns that exist, by station, in drawing order; and those that went, to be
    // taken again.
    std::map<int, Column> columns_;
    std::vector<Column> spare_;
    bool tileArmed_ = false;
    std::array<std::shared_ptr<kit::ImageView>, kMaxBuses> icons_;
    std::array<std::shared_ptr<kit::ImageView>, kMaxBuses> badges_;
    std::array<std::shared_ptr<kit::Label>, kMaxBuses> counts_;
    // The station drawn as the waiting station; -1 for none.
    int marked_ = -1;
    // The station the roads are coloured from (grey before it, red at it, green after
    // it); -1 for all grey, as before any waiting station is drawn.
    int roadMark_ = -1;
};

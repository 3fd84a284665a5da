/*
 * Paints the built-in look of the toolkit's controls into a GraphicsContext. kindOf classifies a
 * view's dynamic type once and caches the result per type. drawBackground, drawContent and
 * drawOverlay each switch on that kind and call a free painter that works from the control's
 * current state. drawBackground reports whether it painted anything. drawsSubviews tells the
 * caller which kinds paint their own children. The painters use paths, fills and strokes, and
 * change the context's colours and line width without restoring them unless they save state first.
 */
#include "kit/render/ContentPainter.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "kit/map/MapView.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/Button.h"
#include "kit/ui/GraphicsContext.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/ProgressView.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/SearchBarBackground.h"
#include "kit/ui/SegmentedControl.h"
#include "kit/ui/Switch.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"

namespace kit::render {

namespace {

constexpr double pi = std::numbers::pi;
const Color systemTint = Color::rgb255(0, 122, 255);
// Black at 30% alpha, drawn one device pixel thick on the edge of navigation bars and tab bars.
const Color hairlineColor(0, 0, 0, 0.3);
const Color placeholderColor = Color::rgb255(199, 199, 205);
const Color accessoryGray = Color::rgb255(199, 199, 204);
const Color cellSelectionGray = Color::rgb255(217, 217, 217);
const Color searchBarGray = Color::rgb255(201, 201, 206);
const Color landColor = Color::rgb255(233, 229, 220);
const Color switchOnGreen = Color::rgb255(76, 217, 100);
const Color switchTrackGray = Color::rgb255(229, 229, 229);
const Color progressTrackGray = Color::rgb255(184, 184, 184);
const Color tabItemGray = Color::rgb255(146, 146, 146);
const Color badgeRed = Color::rgb255(255, 59, 48);

// True for T and for any subclass of T, which is why the order of the tests in kindOf matters.
template <class T>
bool is(const View& view) {
    return dynamic_cast<const T*>(&view) != nullptr;
}

// The line width of one device pixel.
double hairline(const GraphicsContext& g) { return 1 / g.scale(); }

Path circle(Point center, double radius) {
    Path p;
    p.arc(center, radius, 0, 2 * pi, true);
    return p;
}

// Moves to the first point and draws lines through the rest; an empty list gives an empty path.
Path polyline(std::initializer_list<Point> points) {
    Path p;
    bool first = true;
    for (Point point : points) {
        if (first) p.moveTo(point);
        else p.lineTo(point);
        first = false;
    }
    return p;
}

// Leaves the width and stroke colour set on the context, so any later drawing inherits them.
void strokeLine(GraphicsContext& g, const Path& path, double width, const Color& color) {
    g.setLineWidth(width);
    g.setStrokeColor(color);
    g.addPath(path);
    g.strokePath();
}

void fill(GraphicsContext& g, const Path& path, const Color& color) {
    g.setFillColor(color);
    g.addPath(path);
    g.fillPath();
}

// One line of text vertically centred in the rect.
void drawLine(GraphicsContext& g, std::string_view text, const Rect& rect, const Font& font, const Color& color,
              TextAlignment alignment, LineBreakMode mode) {
    double height = font.lineHeight();
    g.setFillColor(color);
    g.drawText(text, {rect.x(), rect.y() + (rect.height() - height) / 2, rect.width(), height}, font, alignment, mode);
}

void drawLabel(const Label& label, const Rect& b, GraphicsContext& g) {
    if (label.text().empty()) return;
    Font font = label.fittingFont();
    // As on the phone the text block is centred vertically; a block taller than the
    // bounds keeps the lines that fit, and at least one line shows, centred and cut.
    double fullHeight = label.textRectForBounds({b.origin, {b.width(), 1e6}}, label.numberOfLines()).height();
    // Takes the bounds' height, at least one line's height, but never more than the text needs.
    // For bounds 40 high, a 17-point line and text 51 high, the area is 40 high at the top of the
    // bounds. For bounds 10 high, the area is 17 high and starts 3.5 above them, and the clip then
    // cuts it.
    double height = std::min(fullHeight, std::max(b.height(), font.lineHeight()));
    Rect area(b.x(), b.y() + (b.height() - height) / 2, b.width(), height);
    // Saving state lets the clip and the colours be undone by restoreState.
    g.saveState();
    g.clipToRect(b);
    // The shadow copy is drawn first, shifted by the offset, so the real text covers it.
    if (auto shadow = label.shadowColor(); shadow && !shadow->isClear()) {
        g.setFillColor(*shadow);
        Size offset = label.shadowOffset();
        g.drawText(label.text(), area.offsetBy(offset.width, offset.height), font, label.textAlignment(),
                   label.lineBreakMode());
    }
    g.setFillColor(label.currentTextColor());
    g.drawText(label.text(), area, font, label.textAlignment(), label.lineBreakMode());
    g.restoreState();
}

void drawImage(GraphicsContext& g, const ImagePtr& image, const Rect& rect) {
    // A null image or an empty target rect draws nothing.
    if (image && !rect.isEmpty()) g.drawImage(*image, rect);
}

void drawImageView(const ImageView& view, const Rect& b, GraphicsContext& g) {
    auto image = view.currentImage();
    if (image) drawImage(g, image, ContentPainter::imageRect(view.contentMode(), image->size(), b));
}

// The round (i) of the info and detail buttons, or the (+) of contact-add.
void drawIconButton(const Button& button, const Rect& b, GraphicsContext& g) {
    Color tint = button.currentTitleColor();
    Point c = b.center();
    // Leaves one point of margin so the stroked ring stays inside the bounds: 22 by 22 bounds give
    // a radius of 10.
    double radius = std::min(b.width(), b.height()) / 2 - 1;
    // Bounds of 2 points or less on either side draw nothing.
    if (radius <= 0) return;
    strokeLine(g, circle(c, radius), 1, tint);
    if (button.buttonType() == ButtonType::ContactAdd) {
        double arm = radius * 0.5;
        strokeLine(g, polyline({{c.x - arm, c.y}, {c.x + arm, c.y}}), 1, tint);
        strokeLine(g, polyline({{c.x, c.y - arm}, {c.x, c.y + arm}}), 1, tint);
        return;
    }
    // With a radius of 10, the dot is centred 4.5 above the centre with a radius of 1.1. The stem
    // is 1.6 wide and runs from 2 above the centre to 5 below it.
    fill(g, circle({c.x, c.y - radius * 0.45}, radius * 0.11), tint);
    g.setFillColor(tint);
    g.fillRect({c.x - radius * 0.08, c.y - radius * 0.2, radius * 0.16, radius * 0.7});
}

void drawButton(const Button& button, const Rect& b, GraphicsContext& g) {
    drawImage(g, button.currentBackgroundImage(), button.backgroundRectForBounds(b));
    switch (button.buttonType()) {
    case ButtonType::DetailDisclosure:
    case ButtonType::InfoLight:
    case ButtonType::InfoDark:
    // System and Custom buttons get only their background image from this painter.
    case ButtonType::ContactAdd: drawIconButton(button, b, g); break;
    case ButtonType::Custom:
    case ButtonType::System: break;
    }
}

void drawTextFieldBackground(const TextField& field, const Rect& b, GraphicsContext& g) {
    // The disabled background replaces the normal one only while the field is disabled and one is
    // set.
    ImagePtr background = !field.isEnabled() && field.disabledBackground() ? field.disabledBackground()
                                                                           : field.background();
    drawImage(g, background, b);
    switch (field.borderStyle()) {
    case TextBorderStyle::None: break;
    // Insetting by half the 1-point width keeps the whole stroke inside the bounds.
    case TextBorderStyle::Line: strokeLine(g, Path::rect(b.insetBy(0.5, 0.5)), 1, Color::black()); break;
    case TextBorderStyle::Bezel: strokeLine(g, Path::rect(b.insetBy(0.5, 0.5)), 1, Color::gray()); break;
    case TextBorderStyle::RoundedRect: {
        double line = hairline(g);
        Path outline = Path::roundedRect(b.insetBy(line / 2, line / 2), 5);
        // A field with neither a background colour nor a background image still gets a white face
        // inside its rounded outline.
        if (field.backgroundColor().isClear() && !background) fill(g, outline, Color::white());
        strokeLine(g, outline, line, Color::rgb255(204, 204, 204));
        break;
    }
    }
}

void drawTextField(const TextField& field, const Rect& b, GraphicsContext& g) {
    Rect area = field.textRectForBounds(b);
    // An empty field shows its placeholder in the placeholder grey, otherwise describeText in the
    // field's own colour.
    bool empty = field.text().empty();
    // While editing, the end of a long text stays in view, where the caret is.
    LineBreakMode mode = field.isEditing() ? LineBreakMode::TruncateHead : LineBreakMode::TruncateTail;
    drawLine(g, empty ? field.placeholder() : field.describeText(), area, field.font(),
             empty ? placeholderColor : field.textColor(), field.textAlignment(), mode);
    if (!field.isClearButtonShown()) return;
    Rect clear = field.clearButtonRectForBounds(b);
    Point c = clear.center();
    // A 19-wide clear rect gives a disc of radius 9.5 and an X whose arms reach about 3.3 from the
    // centre.
    double radius = clear.width() / 2, arm = radius * 0.35;
    fill(g, circle(c, radius), Color::rgb255(142, 142, 147));
    strokeLine(g, polyline({{c.x - arm, c.y - arm}, {c.x + arm, c.y + arm}}), 1.5, Color::white());
    strokeLine(g, polyline({{c.x + arm, c.y - arm}, {c.x - arm, c.y + arm}}), 1.5, Color::white());
}

// The text lies in the content (which the renderer has scrolled), as wide as the view,
// inside the container inset and the phone's 5-point line padding.
void drawTextView(const TextView& view, const Rect& b, GraphicsContext& g) {
    if (view.text().empty()) return;
    constexpr double linePadding = 5;
    const EdgeInsets& inset = view.textContainerInset();
    double left = inset.left + linePadding;
    // With insets of 8 on each side in a view 320 wide, left is 13 and the width is 320 − 13 − 8 −
    // 5 = 294. The height is clamped so that it never goes negative.
    Rect area(left, inset.top, b.width() - left - inset.right - linePadding, std::max(0.0, b.maxY() - inset.top));
    g.setFillColor(view.textColor());
    g.drawText(view.text(), area, view.font(), view.textAlignment(), LineBreakMode::WordWrap);
}

void drawCellAccessory(const TableViewCell& cell, GraphicsContext& g) {
    // A custom accessory view stands in for the drawn accessory, so nothing is painted.
    if (cell.accessoryView()) return;
    Rect r = cell.accessoryRect();
    Point c = r.center();
    switch (cell.accessoryType()) {
    case TableViewCellAccessoryType::DisclosureIndicator:
        // A chevron 6.5 wide and 13 tall around the centre of the accessory rect.
        strokeLine(g, polyline({{c.x - 3, c.y - 6.5}, {c.x + 3.5, c.y}, {c.x - 3, c.y + 6.5}}), 2, accessoryGray);
        break;
    case TableViewCellAccessoryType::Checkmark:
        strokeLine(g, polyline({{r.x() + 3, c.y}, {r.x() + 8, c.y + 5}, {r.x() + 17, c.y - 6}}), 2, systemTint);
        break;
    case TableViewCellAccessoryType::DetailDisclosureButton:  // its button is a subview
    case TableViewCellAccessoryType::None: break;
    }
}

void drawCell(const TableViewCell& cell, const Rect& b, GraphicsContext& g) {
    // Lit only when selected or highlighted, with a selection style other than None and no
    // selected background view of its own.
    bool lit = (cell.isSelected() || cell.isHighlighted()) &&
               cell.selectionStyle() != TableViewCellSelectionStyle::None && !cell.selectedBackgroundView();
    if (lit) {
        g.setFillColor(cellSelectionGray);
        // Filled before the accessory so the accessory stays visible on the grey.
        g.fillRect(b);
    }
    drawCellAccessory(cell, g);
}

void drawSeparators(const TableView& table, const Rect& b, GraphicsContext& g) {
    if (table.separatorStyle() == TableViewCellSeparatorStyle::None) return;
    double line = hairline(g);
    const EdgeInsets& inset = table.separatorInset();
    g.setFillColor(table.separatorColor());
    for (const auto& cell : table.visibleCells()) {
        if (cell->isHidden()) continue;
        const Rect& f = cell->frame();
        // One device pixel at the bottom edge of each visible cell, shortened by the left and
        // right separator insets.
        g.fillRect({f.x() + inset.left, f.maxY() - line, f.width() - inset.left - inset.right, line});
    }
    // A plain table without a footer view goes on ruling empty rows below its content,
    // as the phone does; screens set an empty footer view to stop exactly this.
    double row = table.rowHeight();
    // Only plain tables without a footer get these lines. !(row > 0) also stops a row height that
    // is zero, negative or NaN from looping forever.
    if (table.style() != TableViewStyle::Plain || table.tableFooterView() || !(row > 0)) return;
    // The first line sits at the bottom of the first empty row below the content.
    double y = table.contentSize().height + row;
    // Skips whole rows down to the dirty rect. With content 200 high, rows of 44 and b.y at 1000,
    // y starts at 244, floor(756 / 44) = 17, and y becomes 244 + 748 = 992.
    if (y < b.y()) y += std::floor((b.y() - y) / row) * row;
    // Spans the table's full width minus the insets, not just the dirty rect.
    for (; y - line < b.maxY(); y += row)
        g.fillRect({b.x() + inset.left, y - line, table.bounds().width() - inset.left - inset.right, line});
}

void drawNavigationBarBackground(const NavigationBar& bar, const Rect& b, GraphicsContext& g) {
    // The background reaches up under the status bar; it is given in the superview's space.
    Rect frame = bar.presentationFrame();
    Rect back = bar.backgroundFrame();
    // Shifts the background frame into b's space by its offset from the bar's frame. With the
    // frame at y 20 and the background at y 0 and 64 high, the fill starts 20 above b.
    Rect area(b.x() + back.x() - frame.x(), b.y() + back.y() - frame.y(), back.width(), back.height());
    // A non-default bar style without a tint colour paints white at 0.1, which is nearly black.
    bool dark = bar.barStyle() != BarStyle::Default && !bar.barTintColor();
    g.setFillColor(dark ? Color::white(0.1) : bar.backgroundColor());
    g.fillRect(area);
    auto image = bar.backgroundImage(BarMetrics::Default);
    drawImage(g, image, area);
    if (auto shadow = bar.shadowImage()) {
        // The shadow image hangs just below the bar, outside b, at its own height; without one a
        // hairline lies along the inside of the bottom edge.
        drawImage(g, shadow, {b.x(), b.maxY(), b.width(), shadow->size().height});
    } else {
        g.setFillColor(hairlineColor);
        g.fillRect({b.x(), b.maxY() - hairline(g), b.width(), hairline(g)});
    }
}

void drawTabBarBackground(const TabBar& bar, const Rect& b, GraphicsContext& g) {
    // The tint colour wins over the background colour; the hairline then marks the top edge.
    g.setFillColor(bar.barTintColor().value_or(bar.backgroundColor()));
    g.fillRect(b);
    drawImage(g, bar.backgroundImage(), b);
    g.setFillColor(hairlineColor);
    g.fillRect({b.x(), b.y(), b.width(), hairline(g)});
}

void drawBadge(GraphicsContext& g, const std::string& value, Point topLeft) {
    Font font = Font::systemFont(13);
    double height = 18;
    // At least as wide as it is tall, so a short value gives a circle and a longer one a pill. A
    // value measuring 7 stays 18 wide; one measuring 22 becomes 32 wide.
    double width = std::max(height, font.measure(value).width + 10);
    Rect pill(topLeft.x, topLeft.y, width, height);
    fill(g, Path::roundedRect(pill, height / 2), badgeRed);
    drawLine(g, value, pill, font, Color::white(), TextAlignment::Center, LineBreakMode::Clip);
}

// The system bar's items as the phone lays them out: the picture above a small title.
void drawTabBarItems(const TabBar& bar, const Rect& b, GraphicsContext& g) {
    const auto& items = bar.items();
    if (items.empty()) return;
    // Equal slots across the bar: four items on 320 points give 80 each.
    double width = b.width() / double(items.size());
    auto selected = bar.selectedItem();
    Font font = Font::systemFont(10);
    for (size_t i = 0; i < items.size(); ++i) {
        const TabBarItem& item = *items[i];
        // Selection is matched by the item pointer, not by equal contents.
        bool isSelected = items[i] == selected;
        Rect slot(b.x() + double(i) * width, b.y(), width, b.height());
        ImagePtr image = isSelected && item.selectedImage() ? item.selectedImage() : item.image();
        // A 30-high band starting 4 below the top, with the image centred at its natural size.
        Rect picture(slot.x(), slot.y() + 4, slot.width(), 30);
        if (image) drawImage(g, image, ContentPainter::imageRect(ContentMode::Center, image->size(), picture));
        Color ink = isSelected ? bar.selectedImageTintColor().value_or(systemTint) : tabItemGray;
        // A disabled item keeps its colour at half its alpha.
        if (!item.isEnabled()) ink = ink.withAlpha(ink.a * 0.5);
        // The title sits on a 12-high line whose top is 14 above the bottom of the slot.
        drawLine(g, item.title(), {slot.x(), slot.maxY() - 14, slot.width(), 12}, font, ink, TextAlignment::Center,
                 LineBreakMode::TruncateTail);
        // The badge's top-left corner is 6 right of the slot's middle and 2 below its top.
        if (!item.badgeValue().empty()) drawBadge(g, item.badgeValue(), {slot.midX() + 6, slot.y() + 2});
    }
}

void drawSwitch(const Switch& control, const Rect& b, GraphicsContext& g) {
    // The track always has the switch's default size at the bounds' origin, whatever the bounds
    // are.
    Rect track(b.origin, Switch::defaultSize);
    double radius = track.height() / 2;
    if (control.isOn()) {
        fill(g, Path::roundedRect(track, radius), control.onTintColor().value_or(switchOnGreen));
    } else {
        fill(g, Path::roundedRect(track, radius), Color::white());
        // Insetting by 0.75, half the stroke width, keeps the outline inside the track.
        strokeLine(g, Path::roundedRect(track.insetBy(0.75, 0.75), radius - 0.75), 1.5,
                   control.tintColor().value_or(switchTrackGray));
    }
    double thumbRadius = radius - 2;
    // The thumb's radius is 2 less than the track's half-height, and it sits at the right end when
    // on and the left end when off.
    double x = control.isOn() ? track.maxX() - radius : track.x() + radius;
    // Saving state limits the drop shadow to the thumb.
    g.saveState();
    g.setShadow({0, 2}, 3, Color(0, 0, 0, 0.25));
    fill(g, circle({x, track.midY()}, thumbRadius), control.thumbTintColor().value_or(Color::white()));
    g.restoreState();
}

void drawSegmentedControl(const SegmentedControl& control, const Rect& b, GraphicsContext& g) {
    Color tint = control.tintColor().value_or(systemTint);
    Path outline = Path::roundedRect(b.insetBy(0.5, 0.5), 4);
    // A momentary control never shows a selected segment.
    int selected = control.isMomentary() ? SegmentedControl::noSegment : control.selectedSegmentIndex();
    if (selected != SegmentedControl::noSegment) {
        // The selected fill is clipped to the rounded outline so the end segments keep round
        // corners.
        g.saveState();
        g.addPath(outline);
        g.clip();
        g.setFillColor(tint);
        g.fillRect(control.rectForSegmentAtIndex(selected));
        g.restoreState();
    }
    g.setFillColor(tint);
    // Draws a 1-wide divider centred on the right edge of every segment but the last: 3 segments
    // get 2 dividers.
    for (int i = 0; i + 1 < control.numberOfSegments(); ++i) {
        Rect segment = control.rectForSegmentAtIndex(i);
        g.fillRect({segment.maxX() - 0.5, b.y(), 1, b.height()});
    }
    // Stroked last so the outline lies over the selection fill.
    strokeLine(g, outline, 1, tint);
}

// Twelve spokes fading round the wheel, frozen at one moment of the spin.
void drawActivityIndicator(const ActivityIndicatorView& view, const Rect& b, GraphicsContext& g) {
    bool large = view.activityIndicatorViewStyle() == ActivityIndicatorViewStyle::WhiteLarge;
    double outer = std::min(b.width(), b.height()) / 2;
    double spoke = large ? 3.5 : 2;
    Color color = view.color();
    Point c = b.center();
    // Each spoke is rotated 30° further than the last, and its alpha drops by 7% of the colour's
    // alpha per step, so the twelfth spoke keeps 23%. A spoke reaches from the outer radius in by
    // 45% of it.
    for (int i = 0; i < 12; ++i) {
        // Each spoke is drawn between saveState and restoreState so that the translation and
        // rotation do not pile up.
        g.saveState();
        g.translate(c.x, c.y);
        g.rotate(i * pi / 6);
        g.setFillColor(color.withAlpha(color.a * (1 - i * 0.07)));
        g.addPath(Path::roundedRect({-spoke / 2, -outer, spoke, outer * 0.45}, spoke / 2));
        g.fillPath();
        g.restoreState();
    }
}

void drawProgressView(const ProgressView& view, const Rect& b, GraphicsContext& g) {
    constexpr double barHeight = 2;
    Rect track(b.x(), b.midY() - barHeight / 2, b.width(), barHeight);
    g.setFillColor(progressTrackGray);
    g.fillRect(track);
    g.setFillColor(systemTint);
    // The filled part is track width times progress: 0.25 of a 200-point track fills 50.
    g.fillRect({track.x(), track.y(), track.width() * view.progress(), barHeight});
}

void drawSearchBarBackground(const SearchBarBackground& background, const Rect& b, GraphicsContext& g) {
    // With an image it paints exactly like an image view.
    if (background.currentImage()) return drawImageView(background, b, g);
    auto bar = std::dynamic_pointer_cast<SearchBar>(background.superview());
    // Uses the search bar's tint when the superview is a SearchBar that has one, otherwise the
    // default grey.
    g.setFillColor(bar && bar->barTintColor() ? *bar->barTintColor() : searchBarGray);
    g.fillRect(b);
}

}  // namespace

Rect ContentPainter::imageRect(ContentMode mode, Size image, const Rect& b) {
    double w = image.width, h = image.height;
    auto centred = [&](double width, double height) {
        return Rect(b.x() + (b.width() - width) / 2, b.y() + (b.height() - height) / 2, width, height);
    };
    switch (mode) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw: return b;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
        // An image with no positive size fills the bounds rather than dividing by zero.
        if (w <= 0 || h <= 0) return b;
        double sx = b.width() / w, sy = b.height() / h;
        // For a 100 by 50 image in 200 by 200 bounds, sx is 2 and sy is 4. Fit takes 2, giving 200
        // by 100 at y + 50. Fill takes 4, giving 400 by 200 at x − 100.
        double s = mode == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
        return centred(w * s, h * s);
    }
    case ContentMode::Center: return centred(w, h);
    // The remaining modes keep the image's natural size and pin it to an edge or corner, centring
    // it along the other axis.
    case ContentMode::Top: return {centred(w, h).x(), b.y(), w, h};
    case ContentMode::Bottom: return {centred(w, h).x(), b.maxY() - h, w, h};
    case ContentMode::Left: return {b.x(), centred(w, h).y(), w, h};
    case ContentMode::Right: return {b.maxX() - w, centred(w, h).y(), w, h};
    case ContentMode::TopLeft: return {b.x(), b.y(), w, h};
    case ContentMode::TopRight: return {b.maxX() - w, b.y(), w, h};
    case ContentMode::BottomLeft: return {b.x(), b.maxY() - h, w, h};
    case ContentMode::BottomRight: return {b.maxX() - w, b.maxY() - h, w, h};
    }
    // Reached only for a mode value outside the enumeration.
    return b;
}

ContentPainter::Kind ContentPainter::kindOf(const View& view) {
    // The cache is keyed by the exact dynamic type, so the chain of casts runs once per class, and
    // subclasses of a known control take its kind.
    std::type_index type(typeid(view));
    if (auto found = kinds_.find(type); found != kinds_.end()) return found->second;
    // Most derived first: a search bar's background is an image view.
    Kind kind = Kind::Plain;
    if (is<Label>(view)) kind = Kind::Label;
    else if (is<SearchBarBackground>(view)) kind = Kind::SearchBarBackground;
    else if (is<ImageView>(view)) kind = Kind::ImageView;
    else if (is<Button>(view)) kind = Kind::Button;
    else if (is<TextField>(view)) kind = Kind::TextField;
    else if (is<TextView>(view)) kind = Kind::TextView;
    else if (is<TableView>(view)) kind = Kind::TableView;
    else if (is<TableViewCell>(view)) kind = Kind::TableViewCell;
    else if (is<NavigationBar>(view)) kind = Kind::NavigationBar;
    else if (is<TabBar>(view)) kind = Kind::TabBar;
    else if (is<Switch>(view)) kind = Kind::Switch;
    else if (is<SegmentedControl>(view)) kind = Kind::SegmentedControl;
    else if (is<ActivityIndicatorView>(view)) kind = Kind::ActivityIndicator;
    else if (is<ProgressView>(view)) kind = Kind::ProgressView;
    else if (is<ProgressHUD>(view)) kind = Kind::ProgressHUD;
    else if (is<MapView>(view)) kind = Kind::MapView;
    // Plain results are cached as well, so unknown classes are not re-tested.
    kinds_.emplace(type, kind);
    return kind;
}

bool ContentPainter::drawBackground(const View& view, const Rect& b, GraphicsContext& g) {
    switch (kindOf(view)) {
    case Kind::NavigationBar: drawNavigationBarBackground(static_cast<const NavigationBar&>(view), b, g); return true;
    case Kind::TabBar: drawTabBarBackground(static_cast<const TabBar&>(view), b, g); return true;
    case Kind::MapView:
        // No map tiles here: the land shows where the map has no background of its own.
        if (!view.backgroundColor().isClear()) return false;
        g.setFillColor(landColor);
        g.fillRect(b);
        return true;
    default: return false;
    }
}

void ContentPainter::drawContent(const View& view, const Rect& b, GraphicsContext& g) {
    switch (kindOf(view)) {
    case Kind::Label: drawLabel(static_cast<const Label&>(view), b, g); break;
    case Kind::ImageView: drawImageView(static_cast<const ImageView&>(view), b, g); break;
    case Kind::SearchBarBackground:
        drawSearchBarBackground(static_cast<const SearchBarBackground&>(view), b, g);
        break;
    case Kind::Button: drawButton(static_cast<const Button&>(view), b, g); break;
    case Kind::TextField: {
        const auto& field = static_cast<const TextField&>(view);
        // The border and face are painted before the text so the text lies on top.
        drawTextFieldBackground(field, b, g);
        drawTextField(field, b, g);
        break;
    }
    case Kind::TextView: drawTextView(static_cast<const TextView&>(view), b, g); break;
    case Kind::TableViewCell: drawCell(static_cast<const TableViewCell&>(view), b, g); break;
    case Kind::TabBar: drawTabBarItems(static_cast<const TabBar&>(view), b, g); break;
    case Kind::Switch: drawSwitch(static_cast<const Switch&>(view), b, g); break;
    case Kind::SegmentedControl: drawSegmentedControl(static_cast<const SegmentedControl&>(view), b, g); break;
    case Kind::ActivityIndicator: drawActivityIndicator(static_cast<const ActivityIndicatorView&>(view), b, g); break;
    case Kind::ProgressView: drawProgressView(static_cast<const ProgressView&>(view), b, g); break;
    case Kind::ProgressHUD:
        if (static_cast<const ProgressHUD&>(view).dimBackground()) {
            // A dimming HUD darkens its whole bounds with black at 40% alpha.
            g.setFillColor(Color(0, 0, 0, 0.4));
            g.fillRect(b);
        }
        break;
    case Kind::Plain:
    case Kind::TableView:
    case Kind::NavigationBar:
    case Kind::MapView: break;
    }
}

void ContentPainter::drawOverlay(const View& view, const Rect& b, GraphicsContext& g) {
    // Only table views have an overlay: their separators and the rules for empty rows.
    if (kindOf(view) == Kind::TableView) drawSeparators(static_cast<const TableView&>(view), b, g);
}

// Only tab bars answer false; drawTabBarItems paints their items from items().
bool ContentPainter::drawsSubviews(const View& view) { return kindOf(view) != Kind::TabBar; }

}  // namespace kit::render

#include "kit/ui/PickerView.h"

#include <algorithm>
#include <cmath>

#include "kit/ui/Drawing.h"
#include "kit/ui/GraphicsContext.h"
#include "kit/ui/Label.h"
#include "kit/ui/LayoutClass.h"

namespace kit {

namespace {

const LayoutClass<PickerView> pickerViewLayoutClass("PickerView");

// Rows leaning further away than this (about three from the middle) are too small to read.
constexpr double minimumScale = 0.45;
// A touch that moves less than this is a tap.
constexpr double tapMovement = 5;
const Color bandLineColor = Color::rgb255(200, 199, 204);

}  // namespace

PickerView::PickerView(Rect frame) : Control(frame) {
    setBackgroundColor(Color::white());
    setClipsToBounds(true);
}

void PickerView::setRows(std::vector<std::string> rows) {
    rows_ = std::move(rows);
    for (const auto& label : labels_) label->removeFromSuperview();
    labels_.clear();
    for (const auto& row : rows_) {
        auto label = make<Label>();
        label->setText(row);
        label->setTextAlignment(TextAlignment::Center);
        addSubview(label);
        labels_.push_back(label);
    }
    selected_ = rows_.empty() ? -1 : std::clamp(selected_, 0, int(rows_.size()) - 1);
    setNeedsLayout();
}

void PickerView::selectRow(int row, bool) {
    if (rows_.empty()) return;
    selected_ = std::clamp(row, 0, int(rows_.size()) - 1);
    setNeedsLayout();
}

std::string PickerView::selectedText() const { return selected_ < 0 ? "" : rows_[size_t(selected_)]; }

// Each row sits on a wheel seen from the side: a row k rows from the middle lies at
// the angle k * rowHeight / radius, so it is radius * sin(angle) from the middle,
// shrunk and faded by cos(angle); rows leaning too far to be read are left out.
void PickerView::layoutSubviews() {
    Rect b = bounds();
    double r = radius();
    if (r <= 0) return;
    double step = rowHeight / r;
    for (size_t i = 0; i < labels_.size(); ++i) {
        double k = double(i) - selected_ - dragRows_;
        double angle = k * step;
        auto& label = labels_[i];
        if (std::cos(angle) < minimumScale) {
            label->setHidden(true);
            continue;
        }
        double scale = std::cos(angle);
        double height = rowHeight * scale;
        double middle = b.midY() + r * std::sin(angle);
        label->setHidden(false);
        label->setFrame({b.x(), middle - height / 2, b.width(), height});
        label->setFont(Font::systemFont(selectedFontSize * scale));
        label->setTextColor(std::abs(k) < 0.5 ? Color::black() : Color::white(0.55, scale));
    }
}

void PickerView::paintContent(GraphicsContext& g, const Rect& b) const {
    double width = drawing::hairline(g);
    for (double y : {b.midY() - rowHeight / 2, b.midY() + rowHeight / 2})
        drawing::stroke(g, drawing::polyline({{b.minX(), y}, {b.maxX(), y}}), width, bandLineColor);
}

int PickerView::rowAt(Point p) const {
    double r = radius();
    double angle = std::asin(std::clamp((p.y - bounds().midY()) / r, -1.0, 1.0));
    return selected_ + int(std::lround(angle * r / rowHeight));
}

void PickerView::touchesBegan(const std::vector<Touch>& touches) {
    if (touches.empty() || !isEnabled()) return;
    dragStartY_ = touches.front().locationIn(this).y;
    dragRows_ = 0;
    dragging_ = false;
}

void PickerView::touchesMoved(const std::vector<Touch>& touches) {
    if (touches.empty() || !isEnabled()) return;
    double dy = touches.front().locationIn(this).y - dragStartY_;
    dragging_ = dragging_ || std::abs(dy) >= tapMovement;
    if (!dragging_) return;
    // Moving the finger up brings the rows below into the middle.
    dragRows_ = -dy / rowHeight;
    setNeedsLayout();
}

void PickerView::touchesEnded(const std::vector<Touch>& touches) {
    if (touches.empty() || !isEnabled() || rows_.empty()) return;
    int target = dragging_ ? selected_ + int(std::lround(dragRows_)) : rowAt(touches.front().locationIn(this));
    dragRows_ = 0;
    dragging_ = false;
    int before = selected_;
    selectRow(target, true);
    if (selected_ != before) sendActionsForControlEvents(ControlEventValueChanged);
}

void PickerView::touchesCancelled(const std::vector<Touch>&) {
    dragRows_ = 0;
    dragging_ = false;
    setNeedsLayout();
}

}  // namespace kit

/*
 * Builds a fixed row: line label, separator, route text with a direct-or-change icon, distance
 * line, separator, arrow. setCellData fills it from a plan. The route text is sized to its
 * content, and the icon follows it. The distance is always written, with its number in red.
 */
#include "transfer/PlanCell.h"

#include <algorithm>

#include "kit/foundation/Text.h"
#include "kit/ui/Font.h"
#include "util/StringHelpers.h"
#include "util/ViewHelpers.h"

namespace {

// Caps the route text so the icon still fits before the separator at x 278: 71 + 170 + 5 + 18 =
// 264.
constexpr double kContentMaxWidth = 170;

}  // namespace

PlanCell::PlanCell(kit::TableViewCellStyle style, std::string reuseIdentifier)
    : kit::TableViewCell(style, std::move(reuseIdentifier)) {}

void PlanCell::didInit() {
    kit::TableViewCell::didInit();
    const auto& content = contentView();
    lineLabel_ = labelWithFrame({10, 10, 50, 40}, {}, kit::Color::rgb255(144, 176, 50), kit::TextAlignment::Center,
                                kit::Font::boldSystemFont(15));
    lineLabel_->setNumberOfLines(2);
    content->addSubview(lineLabel_);
    content->addSubview(imageViewWithFrame({65, 10, 1, 45}, kit::Image::named("plan_seq.png")));
    contentLabel_ = labelWithFrame({71, 10, 199, 20}, {}, kit::Color::black(), kit::TextAlignment::Left,
                                   kit::Font::boldSystemFont(15));
    content->addSubview(contentLabel_);
    typeImageView_ = imageViewWithFrame({71, 12, 18, 18}, kit::Image::named("plan_direct.png"));
    // Stays hidden until a plan with rides is shown.
    typeImageView_->setHidden(true);
    content->addSubview(typeImageView_);
    detailLabel_ = kit::make<kit::AttributedLabel>(kit::Rect{71, 30, 199, 20});
    detailLabel_->setBackgroundColor(kit::Color::clear());
    detailLabel_->setTextColor(kit::Color::black());
    detailLabel_->setFont(kit::Font::boldSystemFont(12));
    content->addSubview(detailLabel_);
    content->addSubview(imageViewWithFrame({278, 10, 1, 45}, kit::Image::named("plan_seq.png")));
    content->addSubview(imageViewWithFrame({284, 15, 29, 29}, kit::Image::named("plan_arrow.png")));
}

void PlanCell::setCellData(const kit::TransitPlan& plan) {
    const auto& rides = plan.rides();
    // The line label, route text and icon are set only when the plan has rides.
    if (!rides.empty()) {
        lineLabel_->setText(rides.front()->title());
        // Lets a long line title shrink to fit the 50-point label.
        lineLabel_->setAdjustsFontSizeToFitWidth(true);
        // Runs from the first ride's boarding stop to the last ride's alighting stop.
        std::string way = rides.front()->boarding().name + " -> " + rides.back()->alighting().name;
        kit::Rect frame = contentLabel_->frame();
        double width = std::min(kContentMaxWidth, widthWithFont(way, contentLabel_->font(), frame.height()));
        contentLabel_->setText(way);
        contentLabel_->setFrame({frame.x(), frame.y(), width, frame.height()});
        kit::Rect type = typeImageView_->frame();
        // Places the icon 5 points past the text's end: a width of 120 puts it at x 196.
        typeImageView_->setFrame({frame.x() + width + 5, type.y(), type.width(), type.height()});
        // One ride shows the direct icon; two or more show the change icon.
        typeImageView_->setImage(kit::Image::named(rides.size() < 2 ? "plan_direct.png" : "plan_change.png"));
        typeImageView_->setHidden(false);
    }
    const std::string prefix = "离您约 ";
    // Converts the plan's metres to kilometres with one decimal: 2300 gives "2.3".
    const std::string kilometres = kit::text::format("%.1f", plan.distance() / 1000.0);
    detailLabel_->setText(prefix + kilometres + " 公里");
    // The range is counted in UTF-16 units after the prefix: four units for the prefix and three
    // for "2.3" give {4, 3}.
    detailLabel_->setTextColor(kit::Color::red(),
                               kit::TextRange{kit::text::utf16Length(prefix), kit::text::utf16Length(kilometres)});
}

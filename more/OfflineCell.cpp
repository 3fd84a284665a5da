#include "more/OfflineCell.h"

#include "kit/ui/Color.h"
#include "kit/ui/Font.h"

void OfflineCell::didInit() {
    kit::TableViewCell::didInit();
    // Name and status on the left, size beneath, the status button at the right, and the
    // progress bar along the bottom of a 60-point row.
    auto label = [this](kit::Rect frame, double size, const kit::Color& color) {
        auto made = kit::make<kit::Label>(frame);
        made->setFont(kit::Font::systemFont(size));
        made->setTextColor(color);
        contentView()->addSubview(made);
        return made;
    };
    nameLabel_ = label({15, 8, 170, 22}, 16, kit::Color::black());
    statusLabel_ = label({190, 8, 60, 22}, 12, kit::Color::rgb255(99, 189, 234));
    sizeLabel_ = label({15, 32, 170, 18}, 12, kit::Color::rgb255(150, 150, 150));
    statusButtonLabel_ = label({255, 19, 50, 22}, 13, kit::Color::rgb255(99, 189, 234));
    accessoryImageView_ = kit::make<kit::ImageView>(kit::Rect{290, 22, 16, 16});
    contentView()->addSubview(accessoryImageView_);
    progressView_ = kit::make<kit::ProgressView>(kit::ProgressViewStyle::Bar);
    progressView_->setFrame({15, 54, 290, 2});
    contentView()->addSubview(progressView_);
}

#pragma once
// A row of the notice board: the notice's title and an arrow that points down while
// the notice is open. Made from the layout file "NoticeCell".

#include <memory>

#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"

class NoticeCell : public kit::TableViewCell {
    KIT_OBJECT;

public:
    static constexpr const char* kReuseIdentifier = "NoticeCell";

protected:
    NoticeCell() : kit::TableViewCell(kit::TableViewCellStyle::Default, kReuseIdentifier) {}

public:
    // The first object of the layout file, its outlets found; a bare cell with stand-in
    // outlets when the file cannot be read.
    static std::shared_ptr<NoticeCell> fromNib();

    const std::shared_ptr<kit::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<kit::ImageView>& typeImageView() const { return typeImageView_; }
    const std::shared_ptr<kit::ImageView>& accessoryImageView() const { return accessoryImageView_; }

private:
    std::shared_ptr<kit::Label> titleLabel_;
    std::shared_ptr<kit::ImageView> typeImageView_;
    std::shared_ptr<kit::ImageView> accessoryImageView_;
};

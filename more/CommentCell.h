#pragma once
// A rating in the list of a line direction: the rider's name, the time, the stars given
// (image views tagged 11 to 15) and the comment. Made from the layout file "CommentCell".

#include <memory>

#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"

class CommentCell : public kit::TableViewCell {
    KIT_OBJECT;

public:
    static constexpr const char* kReuseIdentifier = "CommentCell";
    // The tag of the first star; the k-th has kFirstStarTag + k - 1.
    static constexpr int kFirstStarTag = 11;

protected:
    CommentCell() : kit::TableViewCell(kit::TableViewCellStyle::Default, kReuseIdentifier) {}

public:
    // The first object of the layout file, its outlets found; a bare cell with stand-in
    // outlets when the file cannot be read.
    static std::shared_ptr<CommentCell> fromNib();

    const std::shared_ptr<kit::Label>& nameLabel() const { return nameLabel_; }
    const std::shared_ptr<kit::Label>& timeLabel() const { return timeLabel_; }
    const std::shared_ptr<kit::Label>& contentLabel() const { return contentLabel_; }
    // The height the layout gives the comment.
    double contentHeight() const { return contentHeight_; }

private:
    std::shared_ptr<kit::Label> nameLabel_;
    std::shared_ptr<kit::Label> timeLabel_;
    std::shared_ptr<kit::Label> contentLabel_;
    double contentHeight_ = 36;
};

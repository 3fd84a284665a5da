/*
 * Builds a rating cell from the "CommentCell" layout, or a bare cell when the loader gives
 * nothing, and makes sure every outlet and star the list later touches exists. The registration
 * below lets the loader create a CommentCell from that file. fromNib then looks up the three
 * labels by name and adds a plain image view for each star tag the layout lacks.
 */
#include "more/CommentCell.h"

#include "kit/ui/ImageView.h"
#include "kit/ui/LayoutClass.h"
#include "kit/ui/LayoutLoader.h"

namespace {

const kit::LayoutClass<CommentCell> commentCellLayoutClass("CommentCell");

// Never returns null: a view missing from the layout, or one that is not a label, is replaced by a
// new label added to root, so callers set text without checks.
std::shared_ptr<kit::Label> label(kit::View& root, const char* name) {
    auto found = std::dynamic_pointer_cast<kit::Label>(root.viewNamed(name));
    if (found) return found;
    auto standIn = kit::make<kit::Label>();
    root.addSubview(standIn);
    return standIn;
}

}  // namespace

std::shared_ptr<CommentCell> CommentCell::fromNib() {
    auto cell = std::dynamic_pointer_cast<CommentCell>(kit::LayoutLoader::load("CommentCell", nullptr));
    if (!cell) cell = kit::make<CommentCell>();
    cell->nameLabel_ = label(*cell, "nameLabel");
    cell->timeLabel_ = label(*cell, "timeLabel");
    cell->contentLabel_ = label(*cell, "contentLabel");
    // Taken before any row resizes the label, so the list can give short comments this height
    // again on a reused cell.
    cell->contentHeight_ = cell->contentLabel_->frame().height();
    // Tags 11 to 15, one per star; the list looks the stars up by these tags.
    for (int tag = kFirstStarTag; tag < kFirstStarTag + 5; ++tag)
        if (!cell->viewWithTag(tag)) {
            auto star = kit::make<kit::ImageView>();
            star->setTag(tag);
            cell->addSubview(star);
        }
    return cell;
}

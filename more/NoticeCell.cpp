/*
 * Builds notice rows from the layout file "NoticeCell" and finds their subviews by name. A file or
 * view that cannot be found is replaced by a new empty one, so callers use the outlets without
 * checks.
 */
#include "more/NoticeCell.h"

#include "kit/ui/LayoutClass.h"
#include "kit/ui/LayoutLoader.h"

namespace {

const kit::LayoutClass<NoticeCell> noticeCellLayoutClass("NoticeCell");

template <class T>
std::shared_ptr<T> named(kit::View& root, const char* name) {
    auto found = std::dynamic_pointer_cast<T>(root.viewNamed(name));
    if (found) return found;
    auto standIn = kit::make<T>();
    root.addSubview(standIn);
    return standIn;
}

}  // namespace

std::shared_ptr<NoticeCell> NoticeCell::fromNib() {
    auto cell = std::dynamic_pointer_cast<NoticeCell>(kit::LayoutLoader::load("NoticeCell", nullptr));
    if (!cell) cell = kit::make<NoticeCell>();
    cell->titleLabel_ = named<kit::Label>(*cell, "titleLabel");
    cell->typeImageView_ = named<kit::ImageView>(*cell, "typeImageView");
    cell->accessoryImageView_ = named<kit::ImageView>(*cell, "accessoryImageView");
    return cell;
}

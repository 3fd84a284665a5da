/*
 * The label is found again by its name among the button's subviews, so it needs no extra storage.
 * maskLabel creates it lazily and setMaskLabel swaps it.
 */
#include "util/ButtonHelpers.h"

namespace {

// The label lives among the button's subviews under this name, so it goes with the button.
constexpr const char* maskLabelName = "maskLabel";

std::shared_ptr<kit::Label> storedMaskLabel(const kit::Button& button) {
    // Returns the first subview that bears the name and is also a label.
    for (const auto& subview : button.subviews())
        if (subview->name() == maskLabelName)
            if (auto label = std::dynamic_pointer_cast<kit::Label>(subview)) return label;
    return nullptr;
}

}  // namespace

std::shared_ptr<kit::Label> maskLabel(kit::Button& button) {
    if (auto label = storedMaskLabel(button)) return label;
    // Sized to the button's bounds as they are at creation.
    auto label = kit::make<kit::Label>(button.bounds());
    label->setTextColor(kit::Color::white());
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setFont(kit::Font::systemFont(kit::Font::systemFontSize()));
    label->setBackgroundColor(kit::Color::clear());
    setMaskLabel(button, label);
    return label;
}

void setMaskLabel(kit::Button& button, std::shared_ptr<kit::Label> label) {
    // The old label leaves first, so these helpers never add a second one.
    if (auto old = storedMaskLabel(button)) old->removeFromSuperview();
    if (!label) return;
    label->setName(maskLabelName);
    button.addSubview(label);
}

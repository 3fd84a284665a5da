/*
 * Finds the background view of a rounded-rectangle field, and restyles a field with a layer border
 * and left padding by reusing the border helper for plain views.
 */
#include "util/TextFieldHelpers.h"

#include "util/ViewHelpers.h"

std::shared_ptr<kit::View> roundedRectBackgroundView(const kit::TextField& field) {
    return field.subviews().empty() ? nullptr : field.subviews().front();
}

void configureWithBorderColor(kit::TextField& field, const kit::Color& borderColor, double borderWidth,
                              double cornerRadius, double paddingWidth) {
    field.setBackgroundColor(kit::Color::white());
    field.setBorderStyle(kit::TextBorderStyle::None);
    // The view overload draws the border on the layer. The None border style set above keeps the
    // field's own border from showing alongside it.
    configureWithBorderColor(static_cast<kit::View&>(field), borderColor, borderWidth, cornerRadius);
    // The padding view takes the field's height at the time of this call and does not follow later
    // changes to it.
    auto padding = kit::make<kit::View>(kit::Rect(0, 0, paddingWidth, field.frame().height()));
    padding->setBackgroundColor(kit::Color::clear());
    field.setLeftView(padding);
    field.setLeftViewMode(kit::TextFieldViewMode::Always);
}

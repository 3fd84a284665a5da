#pragma once
// A wheel of text rows with one selected in its middle, as the phone's picker with one
// component: rows farther from the middle lean away, smaller and fainter. The rows are
// labels, so the driver sees and taps them. A tap on a row turns the wheel to it, a
// drag turns it by as many rows as it moved; either sends ValueChanged when the
// selection changed. selectRow from code sends nothing.

#include <memory>
#include <string>
#include <vector>

#include "kit/ui/Control.h"

namespace kit {

class Label;

class PickerView : public Control {
    KIT_OBJECT;

public:
    static constexpr double rowHeight = 32;
    static constexpr double defaultHeight = 216;
    static constexpr double selectedFontSize = 21;

protected:
    explicit PickerView(Rect frame = {});

public:
    const std::vector<std::string>& rows() const { return rows_; }
    // Keeps the selected row where it still exists, else the last one.
    void setRows(std::vector<std::string> rows);
    // -1 while there are no rows.
    int selectedRow() const { return selected_; }
    // Clamped to the rows.
    void selectRow(int row, bool animated);
    std::string selectedText() const;

    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override { return {size.width, defaultHeight}; }
    std::string describeText() const override { return selectedText(); }
    // The lines above and below the selected row.
    void paintContent(GraphicsContext& context, const Rect& bounds) const override;

    void touchesBegan(const std::vector<Touch>& touches) override;
    void touchesMoved(const std::vector<Touch>& touches) override;
    void touchesEnded(const std::vector<Touch>& touches) override;
    void touchesCancelled(const std::vector<Touch>& touches) override;

private:
    // The row a point of the wheel shows.
    int rowAt(Point p) const;
    double radius() const { return bounds().height() / 2; }

    std::vector<std::string> rows_;
    std::vector<std::shared_ptr<Label>> labels_;
    int selected_ = -1;
    double dragStartY_ = 0;
    double dragRows_ = 0;  // how far a drag under way has turned the wheel, in rows
    bool dragging_ = false;
};

}  // namespace kit

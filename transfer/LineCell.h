#pragma once
// A row of the plan detail: the picture of a walk or a ride and one line of text.

#include <memory>

#include "kit/ui/AttributedLabel.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/TableViewCell.h"
#include "transfer/PlanStep.h"

class LineCell : public kit::TableViewCell {
    KIT_OBJECT;

protected:
    LineCell(kit::TableViewCellStyle style, std::string reuseIdentifier);

public:
    void didInit() override;

    const std::shared_ptr<kit::ImageView>& typeImageView() const { return typeImageView_; }
    const std::shared_ptr<kit::AttributedLabel>& contentLabel() const { return contentLabel_; }

    // The step's picture at its own size; the text takes the rest of the row.
    void setCellData(const PlanStep& step);

private:
    std::shared_ptr<kit::ImageView> typeImageView_;
    std::shared_ptr<kit::AttributedLabel> contentLabel_;
};

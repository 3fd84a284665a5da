#pragma once
// A summary row of one plan: its first line, where it is boarded and left, whether it
// changes, and how far it goes.

#include <memory>

#include "kit/map/TransitPlan.h"
#include "kit/ui/AttributedLabel.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableViewCell.h"

class PlanCell : public kit::TableViewCell {
    KIT_OBJECT;

protected:
    PlanCell(kit::TableViewCellStyle style, std::string reuseIdentifier);

public:
    void didInit() override;

    const std::shared_ptr<kit::Label>& lineLabel() const { return lineLabel_; }
    const std::shared_ptr<kit::Label>& contentLabel() const { return contentLabel_; }
    const std::shared_ptr<kit::AttributedLabel>& detailLabel() const { return detailLabel_; }
    const std::shared_ptr<kit::ImageView>& typeImageView() const { return typeImageView_; }

    void setCellData(const kit::TransitPlan& plan);

private:
    std::shared_ptr<kit::Label> lineLabel_;
    std::shared_ptr<kit::Label> contentLabel_;
    std::shared_ptr<kit::AttributedLabel> detailLabel_;
    std::shared_ptr<kit::ImageView> typeImageView_;
};

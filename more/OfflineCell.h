/*
 * Declares the row cell for a list of offline data packages. didInit builds six subviews: three
 * labels, a status-button label, an accessory image and a progress bar. It adds them to the
 * content view and stores them in the fields below, and the accessors hand them out. A setter only
 * replaces the stored pointer. It neither adds the new view to the content view nor removes the
 * old one.
 */
#pragma once
// A row of a list of offline data packages: the package's name, status and size, a
// download progress bar and the label of its status button. Nothing lists packages yet.

#include <memory>
#include <string>

#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ProgressView.h"
#include "kit/ui/TableViewCell.h"

class OfflineCell : public kit::TableViewCell {
    KIT_OBJECT;

protected:
    // With no arguments the cell takes the default style and an empty reuse identifier.
    explicit OfflineCell(kit::TableViewCellStyle style = kit::TableViewCellStyle::Default,
                         std::string reuseIdentifier = {})
        : kit::TableViewCell(style, std::move(reuseIdentifier)) {}

public:
    void didInit() override;

    // Each getter returns the view that didInit made, until a setter swaps it.
    const std::shared_ptr<kit::Label>& nameLabel() const { return nameLabel_; }
    void setNameLabel(std::shared_ptr<kit::Label> label) { nameLabel_ = std::move(label); }
    const std::shared_ptr<kit::Label>& statusLabel() const { return statusLabel_; }
    void setStatusLabel(std::shared_ptr<kit::Label> label) { statusLabel_ = std::move(label); }
    const std::shared_ptr<kit::Label>& sizeLabel() const { return sizeLabel_; }
    void setSizeLabel(std::shared_ptr<kit::Label> label) { sizeLabel_ = std::move(label); }
    const std::shared_ptr<kit::ImageView>& accessoryImageView() const { return accessoryImageView_; }
    void setAccessoryImageView(std::shared_ptr<kit::ImageView> view) { accessoryImageView_ = std::move(view); }
    const std::shared_ptr<kit::ProgressView>& progressView() const { return progressView_; }
    void setProgressView(std::shared_ptr<kit::ProgressView> view) { progressView_ = std::move(view); }
    const std::shared_ptr<kit::Label>& statusButtonLabel() const { return statusButtonLabel_; }
    void setStatusButtonLabel(std::shared_ptr<kit::Label> label) { statusButtonLabel_ = std::move(label); }

private:
    std::shared_ptr<kit::Label> nameLabel_;
    std::shared_ptr<kit::Label> statusLabel_;
    std::shared_ptr<kit::Label> sizeLabel_;
    std::shared_ptr<kit::ImageView> accessoryImageView_;
    std::shared_ptr<kit::ProgressView> progressView_;
    std::shared_ptr<kit::Label> statusButtonLabel_;
};

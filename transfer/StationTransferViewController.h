#pragma once
// The station-to-station form: a start and an end station, typed or spoken, searched
// for the bus lines that run directly from one to the other. The lines-through-a-
// station screen opens it with one of the two stations filled in.

#include <functional>
#include <memory>
#include <string>

#include "kit/foundation/Value.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/TextField.h"
#include "kit/ui/ViewController.h"
#include "transfer/DDList.h"

class StationTransferViewController : public kit::ViewController,
                                      public kit::TextFieldDelegate,
                                      public PassValueDelegate {
    KIT_OBJECT;

public:
    // The start field's voice button; any other tag speaks into the end field.
    static constexpr int kStartVoiceTag = 2;
    // Where the suggestion list hangs: under the start field or under the end field.
    static constexpr double kListX = 87, kListWidth = 213;
    static constexpr double kListYUnderStart = 64, kListYUnderEnd = 116;

protected:
    StationTransferViewController();

public:
    ~StationTransferViewController() override;

    // Station names the opener gives; an empty one leaves its field empty.
    const std::string& startNode() const { return startNode_; }
    void setStartNode(std::string name) { startNode_ = std::move(name); }
    const std::string& endNode() const { return endNode_; }
    void setEndNode(std::string name) { endNode_ = std::move(name); }

    const std::shared_ptr<kit::TextField>& startTextField() const { return startTextField_; }
    const std::shared_ptr<kit::TextField>& endTextField() const { return endTextField_; }
    // The field being edited, else nullptr.
    std::shared_ptr<kit::TextField> selectTextField() const { return selectTextField_.lock(); }
    const std::shared_ptr<DDList>& ddList() const { return ddList_; }
    int btnTag() const { return btnTag_; }
    const std::shared_ptr<kit::ProgressHUD>& HUD() const { return HUD_; }

    void viewDidLoad() override;
    std::function<void(kit::Control&)> actionNamed(const std::string& name) override;

    // Layout actions.
    void showVoice(kit::Control& sender);
    void replaceAddress();
    void searchText();
    // Closes the keyboard and the suggestion list.
    void hideKeyWindow();
    // Height 0 hides the list; shown, it reaches down to just above the keyboard.
    void setDDListHidden(bool hidden);

    void textFieldDidBeginEditing(kit::TextField& textField) override;
    bool shouldChangeCharactersInRange(kit::TextField& textField, kit::TextRange range,
                                       const std::string& replacement) override;
    bool textFieldShouldClear(kit::TextField& textField) override;
    bool textFieldShouldReturn(kit::TextField& textField) override;
    void textFieldDidEndEditing(kit::TextField& textField) override;

    void passValueIndex(int index) override;

private:
    // The suggestions stored on the device, read off the main thread.
    void loadSuggestions();
    void filterSuggestions(std::string text);
    void searchFinished(const std::string& start, const std::string& end, const kit::Value& lines);

    std::string startNode_, endNode_;
    std::shared_ptr<kit::TextField> startTextField_, endTextField_;
    std::weak_ptr<kit::TextField> selectTextField_;
    std::shared_ptr<DDList> ddList_;
    int btnTag_ = 0;
    std::shared_ptr<kit::ProgressHUD> HUD_;
};

/*
 * Adds the rating form's behaviour to LineFormViewController. The layout's star buttons reach
 * onStar through actionNamed; onStar recolours them and sets score_. onSubmit sends a commit_score
 * request, and the closure it hands to submit posts the rating, so an open list shows it without a
 * fetch.
 */
#include "more/CreateCommentViewController.h"

#include "core/PublicMessages.h"
#include "core/PublicStatistics.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Text.h"
#include "kit/ui/Button.h"
#include "more/CommentViewController.h"

void CreateCommentViewController::viewDidLoad() {
    LineFormViewController::viewDidLoad();
    Public::event("comment");
    textView_->setPlaceholder("请输入您的评价");
    // Matches the five stars the form starts with.
    score_ = 5;
}

std::function<void(kit::Control&)> CreateCommentViewController::actionNamed(const std::string& name) {
    // The layout names its star action "onStar:". This maps it to a closure that holds the form
    // weakly; any other name goes to the base class.
    if (name == "onStar:") {
        std::weak_ptr<CreateCommentViewController> weak = weakSelf<CreateCommentViewController>();
        return [weak](kit::Control& sender) {
            if (auto form = weak.lock()) form->onStar(sender);
        };
    }
    return LineFormViewController::actionNamed(name);
}

void CreateCommentViewController::onStar(kit::Control& sender) {
    // Tapping the star tagged 13 makes 11 to 13 yellow and 14 and 15 gray. Stars that are not
    // buttons are skipped.
    for (int tag = kFirstStarTag; tag < kFirstStarTag + 5; ++tag) {
        auto star = std::dynamic_pointer_cast<kit::Button>(view()->viewWithTag(tag));
        if (!star) continue;
        star->setImage(kit::Image::named(tag > sender.tag() ? "comment_create_star_gray.png"
                                                             : "comment_create_star_yellow.png"),
                       kit::ControlStateNormal);
    }
    // The tag becomes a score from 1 to 5: 13 − 10 = 3.
    score_ = sender.tag() - (kFirstStarTag - 1);
}

void CreateCommentViewController::onSubmit() {
    onHideKeywindow();
    const std::string comment = trimBlanks(textView_->text());
    std::string name = trimBlanks(textField_->text());
    if (comment.empty()) {
        Public::alertOK("", "评分信息不能为空");
        return;
    }
    // An empty name goes out as "匿名", in both the request and the notification.
    if (name.empty()) name = "匿名";
    // The same "%d" form as the list's own line id, so the list's filter matches this rating.
    const std::string lineid = kit::text::format("%d", sub_ ? int32_t(sub_->key()) : 0);
    const std::string score = kit::text::format("%d", score_);
    submit(kit::Value::dictionary({{"method", "commit_score"},
                                   {"sublineid", lineid},
                                   {"custname", name},
                                   {"score", score},
                                   {"comment", comment}}),
           [comment, name, lineid, score] {
               // The closure holds copies of the values, not the form. The time is stamped here,
               // on the device, which is why the list later matches the server's copy by
               // ownIdentity.
               kit::NotificationCenter::defaultCenter().post(
                   kCommentUpdateDataNotification,
                   kit::Value::dictionary({{"comment", comment},
                                           {"cust_name", name},
                                           {"lineid", lineid},
                                           {"modifytime", kit::text::format("%.0f", kit::Clock::currentTime())},
                                           {"score", score}}));
           });
}

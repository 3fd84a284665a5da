/*
 * Console commands that answer the mail or message composer on screen, and that set whether the
 * WeChat and Weibo clients count as installed. Every reply is built by result, as "ok" or "error:
 * " followed by a reason.
 */
#include "kit/frontend/ShareCommands.h"

#include <string>

#include "kit/frontend/Driver.h"
#include "kit/services/MailComposeViewController.h"
#include "kit/services/MessageComposeViewController.h"
#include "kit/services/WeChatClient.h"
#include "kit/services/WeiboClient.h"

namespace kit {

namespace {

// An ok reply ignores the error text.
std::string result(bool ok, const std::string& error) { return ok ? std::string("ok") : "error: " + error; }

bool finishComposer(const std::string& choice) {
    using services::MailComposeResult;
    using services::MessageComposeResult;
    // The `||` short-circuits: when the mail composer takes the result, the message composer is
    // never offered it. A false from both is reported as no composer on screen.
    if (choice == "send")
        return services::MailComposeViewController::deliverResult(MailComposeResult::Sent) ||
               services::MessageComposeViewController::deliverResult(MessageComposeResult::Sent);
    if (choice == "cancel")
        return services::MailComposeViewController::deliverResult(MailComposeResult::Cancelled) ||
               services::MessageComposeViewController::deliverResult(MessageComposeResult::Cancelled);
    if (choice == "fail")
        return services::MailComposeViewController::deliverResult(MailComposeResult::Failed) ||
               services::MessageComposeViewController::deliverResult(MessageComposeResult::Failed);
    // Only a mail can be kept as a draft.
    return services::MailComposeViewController::deliverResult(MailComposeResult::Saved);
}

}  // namespace

void registerShareCommands(Driver& driver) {
    driver.registerCommand("compose", [](const std::string& choice) {
        // The word is checked here because finishComposer treats any word it does not know as
        // "save".
        if (choice != "send" && choice != "cancel" && choice != "save" && choice != "fail")
            return result(false, "compose send, cancel, save or fail");
        return result(finishComposer(choice),
                      choice == "save" ? "no mail composer on screen" : "no composer on screen");
    });
    driver.registerCommand("wechat", [](const std::string& state) {
        if (state != "installed" && state != "missing" && state != "old")
            return result(false, "wechat installed, missing or old");
        // "old" means installed but without API support; "missing" means neither.
        services::WeChatClient::setWXAppInstalled(state != "missing");
        services::WeChatClient::setWXAppSupportApi(state == "installed");
        return result(true, "");
    });
    driver.registerCommand("weibo", [](const std::string& state) {
        if (state != "installed" && state != "missing") return result(false, "weibo installed or missing");
        services::WeiboClient::setAppInstalled(state == "installed");
        return result(true, "");
    });
}

}  // namespace kit

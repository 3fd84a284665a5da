/*
 * Puts every service client's shared state back to its first state in one call, so a test starts
 * from the same state whatever earlier tests did.
 */
#include "kit/services/ServicesRegistry.h"

#include "kit/location/LocationSource.h"
#include "kit/services/CallLog.h"
#include "kit/services/FeedbackClient.h"
#include "kit/services/ImageDownloader.h"
#include "kit/services/ImagePickerController.h"
#include "kit/services/MailComposeViewController.h"
#include "kit/services/MapPlatform.h"
#include "kit/services/MessageComposeViewController.h"
#include "kit/services/PushClient.h"
#include "kit/services/SecretStore.h"
#include "kit/services/SpeechRecognizer.h"
#include "kit/services/Statistics.h"
#include "kit/services/Telephony.h"
#include "kit/services/WeChatClient.h"
#include "kit/services/WeiboClient.h"

namespace kit::services {

void ServicesRegistry::resetForTests() {
    Statistics::resetForTests();
    WeiboClient::resetForTests();
    WeChatClient::resetForTests();
    MapPlatform::resetForTests();
    PushClient::resetForTests();
    Telephony::resetForTests();
    SpeechRecognizer::resetForTests();
    FeedbackClient::resetForTests();
    LocationSource::resetForTests();
    // Because the call log is cleared after the clients above, the next test sees nothing from
    // these resets.
    CallLog::resetForTests();
    ImagePickerController::resetForTests();
    MailComposeViewController::resetForTests();
    MessageComposeViewController::resetForTests();
    ImageDownloader::resetForTests();
    // This reset only makes the store sweep its temporary copies again on next use. The secrets
    // file itself is left as it is.
    SecretStore::resetForTests();
}

}  // namespace kit::services

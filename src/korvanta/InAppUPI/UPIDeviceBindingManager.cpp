// UPIDeviceBindingManager: the composer route, the link route and the report of each.
#include "korvanta/InAppUPI/UPIDeviceBindingManager.h"

#include "kit/Application.h"
#include "kit/Dispatch.h"
#include "kit/MessageComposer.h"
#include "kit/NoDestructor.h"
#include "kit/PercentEncoding.h"

namespace korvanta {

namespace {

// Sends a text by one of two routes and turns each outcome into one delegate call. sendSMS rejects
// empty input, then prefers the message composer, whose callback carries the real result; without
// one it builds a link with smsLink, which accepts plain phone numbers only, and opens it.
// Outcomes known at once go through report, which defers them to the main queue so that the
// delegate is not called from inside sendSMS.
bool isPhoneNumber(const std::string& number) {
    if (number.empty() || number.size() > 16) return false;
    // A leading "+" is skipped and not counted: "+123" has three digits and passes, "+12" fails,
    // and so do 16 digits without a "+".
    size_t i = number[0] == '+' ? 1 : 0;
    const size_t digits = number.size() - i;
    if (digits < 3 || digits > 15) return false;
    for (; i < number.size(); ++i)
        if (number[i] < '0' || number[i] > '9') return false;
    return true;
}

}  // namespace

UPIDeviceBindingManager& UPIDeviceBindingManager::shared() {
    static kit::NoDestructor<UPIDeviceBindingManager> instance;
    return *instance;
}

std::optional<std::string> UPIDeviceBindingManager::smsLink(const std::string& number,
                                                            const std::string& text) {
    // The number goes into the link unescaped, so it must hold nothing but digits and a leading
    // "+".
    if (!isPhoneNumber(number)) return std::nullopt;
    static const auto allowed = kit::PercentEncodingSet::of(
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~!$'()*,;:@/");
    const auto body = kit::percentEncoded(text, allowed);
    return "sms:" + number + "?body=" + body.value_or("");
}

void UPIDeviceBindingManager::report(void (UPIDeviceBindingDelegate::*outcome)()) {
    // The delegate is captured when the outcome is reported, so setting another one before the
    // queue runs does not redirect it.
    kit::MainQueue::shared().async([weakDelegate = delegate, outcome] {
        if (auto owner = weakDelegate.lock()) ((*owner).*outcome)();
    });
}

void UPIDeviceBindingManager::sendSMS(const std::string& number, const std::string& text) {
    if (number.empty() || text.empty()) return report(&UPIDeviceBindingDelegate::verificationSMSFailed);
    auto& composer = kit::MessageComposer::shared();
    if (composer.canSendText()) {
        // The callback keeps its own weak delegate, so a later send with a different delegate does
        // not receive this result.
        composer.compose({{number}, text}, [weakDelegate = delegate](kit::MessageComposeResult result) {
            auto owner = weakDelegate.lock();
            if (!owner) return;
            switch (result) {
                case kit::MessageComposeResult::sent:
                    return owner->verificationSMSSent();
                case kit::MessageComposeResult::cancelled:
                    return owner->verificationSMSCancelled();
                case kit::MessageComposeResult::failed:
                    return owner->verificationSMSFailed();
            }
            // Reached only for a result outside the three named values; it counts as a failure so
            // that the caller still gets a report.
            owner->verificationSMSFailed();
        });
        return;
    }
    const auto link = smsLink(number, text);
    if (!link) return report(&UPIDeviceBindingDelegate::verificationSMSFailed);
    kit::Application::shared().openURL(*link);
    // The system reports nothing about a link; the customer sends the prepared text there, so the
    // binding goes on as after a sent text.
    report(&UPIDeviceBindingDelegate::verificationSMSSent);
}

}  // namespace korvanta

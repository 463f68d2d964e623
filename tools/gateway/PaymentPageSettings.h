// PaymentPageSettings: the variants of the local gateway's payment pages (see PaymentPages.h), set
// by tests or by a scenario document's "paymentPages" object.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvanta::gateway {

struct PaymentPageSettings {
    enum class EncResp { text, missing, number };
    enum class Panel { none, alert, confirm, prompt };

    EncResp encResp = EncResp::text;  // the final page's field: text, absent, or a number-valued element
    // The field's text as given; none: the transaction's outcome sealed with the merchant's working key
    // (EncryptedResponse.h).
    std::optional<std::string> encRespValue;
    bool scriptErrorAtMarker = false;  // the final page's script throws right after going to the marker
    bool dropFinalPage = false;        // the final page's connection closes halfway through the page
    // The bank (the form's card_name) whose bank page's connection closes halfway; empty: none.
    std::string dropBankPageOf;
    bool redirectChain = false;     // the transaction post answers with a chain of redirects
    Panel bankPanel = Panel::none;  // a panel the bank page shows as it loads
    bool upiIntentLink = false;     // the bank page offers a "upi://pay?pa=..." link
    bool bankAppLink = false;       // the bank page offers a bank app's "nb://pay?..." link
    // Connections stay open for another request until the first transaction post, whose connection
    // then closes before any answer: a client that reuses a connection meets the drop there.
    bool dropFirstPost = false;

    // A bank page that tries to take the browser over, in place of the bank page.
    enum class HostileBankPage {
        none,
        joinLoop,          // builds a long string in a loop without end
        regexLoop,         // runs a backtracking regular expression in a loop without end
        slowInterval,      // an interval whose every run keeps the browser busy for hostileTaskSeconds
        zeroTimeoutChain,  // a zero-delay timeout that sets the next, without end
        deepNesting,       // 10 000 nested elements (within the size bound)
        denseMarkup,       // 2 MB of one-letter paragraphs, whose parse needs far more than 64 MB
        endless,           // a page that never ends
        oversized,         // a page of 17 MB
        trickled,          // a page sent at 2 bytes a second
        endlessAlerts,     // an alert after each alert, without end
    };
    HostileBankPage hostileBankPage = HostileBankPage::none;
    double hostileTaskSeconds = 4.5;

    // A page that navigates itself without end: it sets its own address again every
    // selfNavigationSeconds, reloads at once, or submits a form to its own address as it loads.
    enum class SelfNavigation { none, location, reload, submit };
    SelfNavigation selfNavigation = SelfNavigation::none;
    double selfNavigationSeconds = 1;
    // Which page does it: the bank page (which still offers Pay and Fail) or the merchant's return page.
    enum class SelfNavigatingPage { bank, merchantReturn };
    SelfNavigatingPage selfNavigatingPage = SelfNavigatingPage::bank;

    // Reads the scenario document's "paymentPages" object; false, with the reason, when a key or a
    // value is not known.
    static bool fromJSON(std::string_view document, PaymentPageSettings& settings, std::string* error);
};

}  // namespace korvanta::gateway

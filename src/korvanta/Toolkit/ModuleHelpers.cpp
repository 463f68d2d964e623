// Module helpers: text images, flags, initials, payment-type and brand texts, the image-cache
// clean-up and the storyboard accessors.
#include "korvanta/Toolkit/ModuleHelpers.h"

#include <algorithm>

#include "kit/NoDestructor.h"
#include "kit/Strings.h"
#include "kit/Window.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/KRVUtilities.h"
#include "korvanta/Toolkit/LanguageViewController.h"
#include "korvanta/Toolkit/MainModel.h"

namespace korvanta {

namespace {

// Decodes UTF-8 into scalars; an ill-formed sequence reads as U+FFFD.
std::u32string scalars(std::string_view text) {
    std::u32string out;
    size_t i = 0;
    // len stays 1 unless a whole sequence passes the checks, so after a rejected byte decoding
    // resumes at the very next one and the loop always moves on.
    while (i < text.size()) {
        auto byte = static_cast<unsigned char>(text[i]);
        char32_t cp = 0xFFFD;
        size_t len = 1;
        if (byte < 0x80) {
            cp = byte;
        } else {
            // The lead byte gives the sequence length. Continuation bytes (80 to BF) and C0 and
            // C1, which could only start overlong forms, get 0 and read as U+FFFD.
            size_t need = byte >= 0xF0 && byte <= 0xF4  ? 4
                          : byte >= 0xE0                ? 3
                          : byte >= 0xC2 && byte < 0xE0 ? 2
                                                        : 0;
            // The length is checked before the continuation bytes are read, so a sequence cut off
            // by the end of the text is not read past it.
            if (need != 0 && i + need <= text.size()) {
                // Keeps the lead byte's payload bits; each continuation byte then adds six. For E2
                // 82 AC the value goes 2, 0x82, 0x20AC, the euro sign.
                char32_t v = byte & (0xFF >> (need + 1));
                bool ok = true;
                for (size_t k = 1; k < need; ++k) {
                    auto c = static_cast<unsigned char>(text[i + k]);
                    if ((c & 0xC0) != 0x80) {
                        ok = false;
                        break;
                    }
                    v = (v << 6) | (c & 0x3F);
                }
                // Two-byte overlong forms are already excluded by the C2 lower bound above, so
                // only the longer ones are tested.
                bool overlong = (need == 3 && v < 0x800) || (need == 4 && v < 0x10000);
                if (ok && !overlong && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
                    cp = v;
                    len = need;
                }
            }
        }
        out.push_back(cp);
        i += len;
    }
    return out;
}

}  // namespace

kit::Image makeTextImage(const std::string& text, const std::optional<TextAttributes>& attributes,
                         std::optional<kit::Size> size) {
    kit::AttributedString attributed;
    if (attributes) {
        attributed = kit::AttributedString(text, attributes->font, attributes->foregroundColor);
        attributed.setParagraphStyle(attributes->paragraphStyle);
    } else {
        attributed = kit::AttributedString(text);
    }
    auto image = kit::Image::fromText(attributed, size);
    // A failed rendering gives a default-made image, so callers get no error to handle.
    return image ? std::move(image).value() : kit::Image();
}

std::string flagEmoji(std::string_view forCountryCode) {
    std::string out;
    for (char32_t cp : scalars(forCountryCode)) {
        // 127397 is the distance from "A" (65) to the first regional indicator, U+1F1E6 (127462).
        // "IN" becomes U+1F1EE U+1F1F3, which is drawn as India's flag. The code must be in
        // capitals, since lower-case letters land on other symbols.
        uint64_t shifted = static_cast<uint64_t>(cp) + 127397;
        if (shifted > 0x10FFFF || (shifted >= 0xD800 && shifted <= 0xDFFF)) continue;
        kit::appendUtf8(out, static_cast<char32_t>(shifted));
    }
    return out;
}

// Up to two characters come back as they are, and a single word gives its first three: "Paytm"
// gives "Pay". Several words give their first letters, at most three: "State Bank of India" gives
// "SBo". Empty parts from doubled spaces are skipped.
std::string initials(std::string_view of) {
    if (kit::characterCount(of) <= 2) return std::string(of);
    auto parts = kit::split(of, " ");
    if (parts.size() == 1) return kit::prefix(of, 3);
    std::string joined;
    for (const auto& part : parts)
        if (!part.empty()) joined += kit::prefix(part, 1);
    return kit::prefix(joined, 3);
}

// Trimming only decides whether anything is there; the text comes back with its outer blanks kept.
std::optional<std::string> trimmedOrNil(std::string_view text) {
    if (kit::trimmed(text).empty()) return std::nullopt;
    return std::string(text);
}

// Null when there is no key window, so callers must check.
std::shared_ptr<kit::ViewController> topMostViewController() {
    auto window = kit::Window::keyWindow();
    if (!window) return nullptr;
    return window->topMostViewController();
}

// A missing order and an order without a payment type both count as "all".
std::string paymentTypeName(const std::optional<KorvantaOrder>& order) {
    return MainModel::normalisedPaymentType(order && order->paymentType ? *order->paymentType : "all");
}

std::string currentPaymentTypeName() { return paymentTypeName(currentOrder()); }

// Uses the same "all-" test as MainModel::optionCode(), so the two should change together.
bool isAllPaymentTypes(const std::optional<KorvantaOrder>& order) {
    const std::string name = paymentTypeName(order);
    return name == "all" || kit::contains(name, "all-");
}

bool isAllPaymentTypes() { return isAllPaymentTypes(currentOrder()); }

// Letter case is ignored, so "yes" counts. No order, or an order without the field, means no
// dialog.
bool isDialogMode(const std::optional<KorvantaOrder>& order) {
    return order && kit::uppercased(kit::valueOrEmpty(order->displayDialog)) == "YES";
}

bool isDialogMode() { return isDialogMode(currentOrder()); }

// These brands have capitals that plain capitalizing would miss, such as "Rupay" for "RuPay". They
// match in lower case only; other names are just capitalized.
std::string cardBrandDisplayName(std::string_view brand) {
    if (brand == "mastercard") return "MasterCard";
    if (brand == "jcb") return "JCB";
    if (brand == "rupay") return "RuPay";
    return kit::capitalized(brand);
}

void clearTemporaryDirectory() { KRVUtilities::clearCache(); }

// Never null: a name that is not found gets a new storyboard made for it.
std::shared_ptr<kit::Storyboard> storyboard(const std::string& named) {
    if (auto found = kit::Storyboard::named(named)) return found;
    return std::make_shared<kit::Storyboard>(named);
}

const std::shared_ptr<kit::Storyboard>& accountSBStoryboard() {
    // The lambda runs once, on the first call, and registers the picker's factory before the
    // storyboard is looked up.
    static const kit::NoDestructor<std::shared_ptr<kit::Storyboard>> sb([] {
        LanguageViewController::registerInStoryboard();
        return storyboard("AccountSB");
    }());
    return *sb;
}

#define KORVANTA_STORYBOARD_ACCESSOR(accessor, name)                                           \
    const std::shared_ptr<kit::Storyboard>& accessor() {                                       \
        static const kit::NoDestructor<std::shared_ptr<kit::Storyboard>> sb(storyboard(name)); \
        return *sb;                                                                            \
    }

// Each line defines a function with its own static, so a storyboard is looked up on the first call
// and the same one is returned after that.
KORVANTA_STORYBOARD_ACCESSOR(loginSBStoryboard, "LoginSB")
KORVANTA_STORYBOARD_ACCESSOR(paymentSBStoryboard, "PaymentSB")
KORVANTA_STORYBOARD_ACCESSOR(cardSBStoryboard, "CardSB")
KORVANTA_STORYBOARD_ACCESSOR(eMISBStoryboard, "EMISB")
KORVANTA_STORYBOARD_ACCESSOR(netBankingSBStoryboard, "NetBankingSB")
KORVANTA_STORYBOARD_ACCESSOR(uPISBStoryboard, "UPISB")
KORVANTA_STORYBOARD_ACCESSOR(walletSBStoryboard, "WalletSB")
KORVANTA_STORYBOARD_ACCESSOR(bharatQRSBStoryboard, "BharatQRSB")
KORVANTA_STORYBOARD_ACCESSOR(promotionSBStoryboard, "PromotionSB")
KORVANTA_STORYBOARD_ACCESSOR(webViewSBStoryboard, "WebViewSB")
KORVANTA_STORYBOARD_ACCESSOR(quivoUPISBStoryboard, "QuivoUPISB")

#undef KORVANTA_STORYBOARD_ACCESSOR

}  // namespace korvanta

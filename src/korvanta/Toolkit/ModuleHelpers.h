// Module helpers used by screens of every subsystem: text images, flags, initials, blank texts,
// the top view controller, the all-payment-types test, card brand names, the image-cache clean-up
// and the storyboards of the framework bundle.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kit/AttributedString.h"
#include "kit/Color.h"
#include "kit/Font.h"
#include "kit/Geometry.h"
#include "kit/Image.h"
#include "kit/Storyboard.h"
#include "kit/ViewController.h"
#include "korvanta/Models/KorvantaOrder.h"

namespace korvanta {

// The attributes a text image is drawn with; absent ones take the drawing defaults (the system
// font, black, natural alignment).
struct TextAttributes {
    std::optional<kit::Font> font;
    std::optional<kit::Color> foregroundColor;
    std::optional<kit::ParagraphStyle> paragraphStyle;
};

// Draws `text` into an image of `size`, or of the text's own size when no size is given. The empty
// image when there is nothing to draw (empty text, a zero size). Main queue.
kit::Image makeTextImage(const std::string& text,
                         const std::optional<TextAttributes>& attributes = std::nullopt,
                         std::optional<kit::Size> size = std::nullopt);

// Shifts each Unicode scalar of `code` by 127397, so two upper-case ISO letters make their
// country's flag ("IN" gives the Indian flag). Not upper-cased: "in" gives two non-flag characters.
std::string flagEmoji(std::string_view forCountryCode);

// Up to three initials: a name of two characters or fewer unchanged; one word its first three
// characters; several words split on single spaces the first character of each non-empty part.
// The letter case is kept.
std::string initials(std::string_view of);

// Absent when the text is blank (only white space and new lines), else the text unchanged.
std::optional<std::string> trimmedOrNil(std::string_view text);

// The key window's root controller, followed through presented controllers to the last one;
// absent without a key window or root. Main queue.
std::shared_ptr<kit::ViewController> topMostViewController();

// True when the order's payment type ("ALL" without order or type), trimmed, without blanks and
// lower-cased, is "all" or contains "all-". Without an argument, the current order's. Main queue.
bool isAllPaymentTypes();
bool isAllPaymentTypes(const std::optional<KorvantaOrder>& order);

// The order's payment type as MainModel::optionCode() takes it; "all" without an order or a type.
// Without an argument, the current order's. Main queue.
std::string currentPaymentTypeName();
std::string paymentTypeName(const std::optional<KorvantaOrder>& order);

// Whether the order asks for dialog mode: its displayDialog upper-cased, untrimmed, is "YES".
// Without an argument, the current order's. Main queue.
bool isDialogMode();
bool isDialogMode(const std::optional<KorvantaOrder>& order);

// "mastercard" gives "MasterCard", "jcb" "JCB", "rupay" "RuPay"; any other text is capitalised.
std::string cardBrandDisplayName(std::string_view brand);

// Removes the cached image files ("KorvantaCacheImages-...") this process wrote, from its own folder
// inside the temporary folder (KRVUtilities::clearCache()); other files, and the cache files of the
// user's other processes, stay. A failed removal does not stop the others; errors are not reported.
void clearTemporaryDirectory();

// The storyboard of the framework bundle with that name. A storyboard whose screens are not built
// in yet has no identifiers to instantiate.
std::shared_ptr<kit::Storyboard> storyboard(const std::string& named);

// One storyboard per screen family, each created once (safely, from any thread) on first use and
// kept for the process. The checkout screen's own "MainSB" is mainSBStoryboard(), beside it.
const std::shared_ptr<kit::Storyboard>& loginSBStoryboard();
const std::shared_ptr<kit::Storyboard>& accountSBStoryboard();
const std::shared_ptr<kit::Storyboard>& paymentSBStoryboard();
const std::shared_ptr<kit::Storyboard>& cardSBStoryboard();
const std::shared_ptr<kit::Storyboard>& eMISBStoryboard();
const std::shared_ptr<kit::Storyboard>& netBankingSBStoryboard();
const std::shared_ptr<kit::Storyboard>& uPISBStoryboard();
const std::shared_ptr<kit::Storyboard>& walletSBStoryboard();
const std::shared_ptr<kit::Storyboard>& bharatQRSBStoryboard();
const std::shared_ptr<kit::Storyboard>& promotionSBStoryboard();
const std::shared_ptr<kit::Storyboard>& webViewSBStoryboard();
const std::shared_ptr<kit::Storyboard>& quivoUPISBStoryboard();

}  // namespace korvanta

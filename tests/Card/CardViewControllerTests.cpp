// Tests of the card form's field rules against a fake owner: number grouping and lookup, Luhn,
// expiry keystrokes against a pinned date, CVV length and the lookup's failure message.
#include <gtest/gtest.h>

#include <chrono>

#include "kit/Calendar.h"
#include "kit/Dispatch.h"
#include "kit/Window.h"
#include "korvanta/Card/CardViewController.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/Localization.h"

namespace korvanta {
namespace {

class FakeOwner : public CardViewControllerDelegate {
  public:
    void validateCard(const std::string& cardNumber,
                      std::function<void(const ValidateCardModel&)> completion) override {
        lookups.push_back(cardNumber);
        lookupCompletion = std::move(completion);
    }
    void getEmiPlans(const kit::SensitiveString& cardNumber,
                     std::function<void(bool, const std::optional<EMIOptionCardNamePOJO>&)>) override {
        emiRequests.push_back(cardNumber.reveal());
    }
    std::vector<std::string> lookups;
    std::vector<std::string> emiRequests;
    std::function<void(const ValidateCardModel&)> lookupCompletion;
};

ValidateCardModel found(int length, int cvvLength) {
    CardDetails details;
    details.cardBrand = "Visa";
    details.cardLength = length;
    details.cardCvvLength = cvvLength;
    return {std::nullopt, std::nullopt, ValidateCardDataClass{details}, 0};
}

// 15 March 2026, noon UTC.
std::chrono::system_clock::time_point march2026() {
    return std::chrono::sys_days(std::chrono::year(2026) / 3 / 15) + std::chrono::hours(12);
}

class CardViewControllerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        kit::useManualClock();
        resetModuleState();
        setenv("TZ", "UTC", 1);
        kit::setManualDate(march2026());
        screen->delegate = owner;
        window->addSubview(screen->view());
        window->makeKeyAndVisible();
    }
    void TearDown() override { kit::setManualDate(std::nullopt); }

    std::shared_ptr<UITextFieldX> number() { return screen->cardNumberTF.lock(); }
    std::shared_ptr<UITextFieldX> expiry() { return screen->monthAndYearTF.lock(); }
    std::shared_ptr<UITextFieldX> cvv() { return screen->cvvTF.lock(); }
    // Typed into a focused field, then editing ends.
    void typeAndEnd(const std::shared_ptr<UITextFieldX>& field, const std::string& text) {
        ASSERT_TRUE(field->becomeFirstResponder());
        field->type(text);
        field->resignFirstResponder();
    }

    std::shared_ptr<kit::Window> window = std::make_shared<kit::Window>();
    std::shared_ptr<CardViewController> screen = std::make_shared<CardViewController>();
    std::shared_ptr<FakeOwner> owner = std::make_shared<FakeOwner>();
};

TEST_F(CardViewControllerTest, TypedNumberIsGroupedLookedUpAtTheBinLengthAndChecked) {
    ASSERT_TRUE(number()->becomeFirstResponder());
    number()->type("4111111111111111");
    EXPECT_EQ(number()->text(), "4111 1111 1111 1111");
    EXPECT_EQ(owner->lookups, std::vector<std::string>{"411111"});
    EXPECT_TRUE(screen->isValidCardNumber);
    EXPECT_EQ(owner->emiRequests, std::vector<std::string>{"4111111111111111"});

    // Digits only, and nothing beyond the longest number.
    EXPECT_EQ(number()->type("1"), 0u);
    EXPECT_FALSE(number()->paste("\xd9\xa1"));  // an Arabic-Indic digit
    EXPECT_EQ(number()->text(), "4111 1111 1111 1111");

    // A wrong check digit shows the error once the number is complete.
    ASSERT_TRUE(number()->clear());
    number()->type("4111111111111112");
    EXPECT_FALSE(screen->isValidCardNumber);
    EXPECT_EQ(screen->cardNumberErrorLbl.lock()->text(), localized("ENTER_VALID_CARD_NUMBER"));
}

TEST_F(CardViewControllerTest, APastedCompleteNumberGetsItsLookup) {
    ASSERT_TRUE(number()->becomeFirstResponder());
    EXPECT_FALSE(number()->paste("4111-1111-1111-1111"));  // separators refuse the whole paste
    EXPECT_TRUE(owner->lookups.empty());
    number()->paste("4111111111111111");
    EXPECT_EQ(number()->text(), "4111 1111 1111 1111");
    EXPECT_EQ(owner->lookups, std::vector<std::string>{"411111"});
    EXPECT_TRUE(screen->isValidCardNumber);
}

TEST_F(CardViewControllerTest, LookupAnswersSetLengthsOrShowTheFailure) {
    ASSERT_TRUE(number()->becomeFirstResponder());
    number()->type("378282");
    ASSERT_TRUE(owner->lookupCompletion);
    owner->lookupCompletion(found(15, 4));
    EXPECT_EQ(screen->cvvLength, 4);
    EXPECT_EQ(screen->maxCardLength, 15);
    EXPECT_EQ(screen->debitOrCreditCardName, "Visa");

    // A 3-digit CVV against a 4-digit one ends editing with the error.
    typeAndEnd(cvv(), "123");
    EXPECT_FALSE(screen->isValidCVV);
    EXPECT_EQ(screen->cvvErrorLbl.lock()->text(), localized("ENTER_VALID_CVV"));
    EXPECT_TRUE(screen->cVV.empty());
    ASSERT_TRUE(cvv()->becomeFirstResponder());
    cvv()->type("4");
    cvv()->resignFirstResponder();
    EXPECT_TRUE(screen->isValidCVV);
    EXPECT_EQ(screen->cVV.reveal(), "1234");

    const struct {
        std::optional<std::string> messageDesc;
        std::string shown;
    } failures[] = {
        {std::nullopt, localized("ENTER_VALID_CARD_NUMBER")},
        {"No Details Found", localized("ENTER_VALID_CARD_NUMBER")},
        {"Card blocked", "Card blocked"},
    };
    for (const auto& f : failures) {
        ValidateCardModel model;
        model.code = 1;
        model.messageDesc = f.messageDesc;
        screen->handleValidateCardResponse(model);
        EXPECT_EQ(screen->cardNumberErrorLbl.lock()->text(), f.shown);
        EXPECT_EQ(screen->debitOrCreditCardName, "");
        EXPECT_FALSE(screen->isValidCardNumber);
    }
}

TEST_F(CardViewControllerTest, ExpiryKeystrokesAndTheCurrentMonth) {
    ASSERT_TRUE(expiry()->becomeFirstResponder());
    expiry()->type("4");
    EXPECT_EQ(expiry()->text(), "04");
    ASSERT_TRUE(expiry()->clear());

    std::vector<std::string> shown;
    for (char digit : std::string("1227")) {
        expiry()->type(std::string(1, digit));
        shown.push_back(expiry()->text());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"1", "12", "12/2", "12/27"}));
    EXPECT_EQ(expiry()->type("1"), 0u);  // a fifth digit is refused
    EXPECT_EQ(expiry()->text(), "12/27");
    EXPECT_TRUE(screen->isValidExpiry);
    EXPECT_EQ(screen->expiryMonth, "12");
    EXPECT_EQ(screen->expiryYear, "2027");

    // Against 15 March 2026: this month passes, the month before does not.
    const struct {
        const char* text;
        bool valid;
    } cases[] = {{"03/26", true}, {"02/26", false}, {"01/27", true}, {"13/27", false}, {"12/25", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        screen->validateExpiry(c.text);
        EXPECT_EQ(screen->isValidExpiry, c.valid);
        EXPECT_EQ(screen->expiryErrorLbl.lock()->text(), c.valid ? "" : localized("ENTER_VALID_EXPIRY_DATE"));
        if (!c.valid) {
            EXPECT_EQ(screen->monthHolderView.lock()->borderColor(), kit::Color::systemRed());
        }
    }
}

TEST_F(CardViewControllerTest, TheFormIsCompleteWithNumberExpiryAndCvv) {
    ASSERT_TRUE(number()->becomeFirstResponder());
    number()->type("4111111111111111");
    owner->lookupCompletion(found(16, 3));
    number()->resignFirstResponder();
    EXPECT_FALSE(screen->isFormComplete());
    typeAndEnd(expiry(), "0530");
    EXPECT_FALSE(screen->isFormComplete());
    typeAndEnd(cvv(), "123");
    EXPECT_TRUE(screen->isFormComplete());
    EXPECT_EQ(screen->expiryMonth, "5");
}

}  // namespace
}  // namespace korvanta

// A checkout screen on the key window for the step tests, with readers for what the customer sees:
// the step screens in the container, the title, the header buttons and the pay button.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Checkout/CheckoutFixture.h"
#include "kit/Window.h"
#include "korvanta/Checkout/CheckoutStart.h"
#include "korvanta/Checkout/MainSBStoryboard.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/MainModel.h"
#include "korvanta/Toolkit/ModuleHelpers.h"

namespace korvanta::testing {

struct PayState {
    std::string titleKey;  // the localization key the title shows; "(other)" for anything else
    bool enabled;
    bool operator==(const PayState&) const = default;
};

class StepsFixture : public CheckoutFixture {
  protected:
    void TearDown() override {
        // Tests replace screens in the storyboards; the real ones come back for the next test.
        registerMainSBScreens();
        CheckoutFixture::TearDown();
    }

    // The checkout screen as the key window's root, its view loaded, for an order of `paymentType`.
    std::shared_ptr<MainSBViewController> open(const std::string& paymentType = "all") {
        KorvantaOrder order = sampleOrder();
        order.paymentType = paymentType;
        setCurrentOrder(order);
        screen = mainSBStoryboard()->instantiate<MainSBViewController>("MainSBViewController");
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        screen->loadViewIfNeeded();
        return screen;
    }
    // The gateway's payment-options rows, handled as the start-up handles them: the lists fill and the
    // first step shows.
    void answerOptions(std::vector<UpdatedPaymentOptions> rows) {
        screen->checkoutStart().handlePaymentOptions(true, std::move(rows), std::nullopt,
                                                     MainModel::shared().optionCode(currentPaymentTypeName()),
                                                     "");
    }
    static UpdatedPaymentOptions row(std::string code) {
        UpdatedPaymentOptions r;
        r.payOpt = std::move(code);
        return r;
    }
    static MerchantSettings settings(std::optional<std::string> billing, std::optional<std::string> shipping,
                                     std::optional<std::string> oneClick = std::nullopt) {
        MerchantSettings s;
        s.settingBillingAddr = std::move(billing);
        s.settingShippingAddr = std::move(shipping);
        s.setting_one_click = std::move(oneClick);
        return s;
    }

    // Tags of the views in the container, bottom first.
    std::vector<int> stack() const {
        std::vector<int> tags;
        const auto container = screen->containerView.lock();
        for (const auto& v : container->subviews()) tags.push_back(v->tag());
        return tags;
    }
    std::string title() const { return screen->titleLbl.lock()->text(); }
    PayState pay() const {
        auto button = screen->payBtn.lock();
        for (const char* key : {"PROCEED", "VERIFY", "PAY_NOW", "PROCEED_TO_PAY"})
            if (button->title(kit::ControlState::normal) == localized(key)) return {key, button->isEnabled()};
        return {"(other)", button->isEnabled()};
    }
    void setPay(const std::string& title, bool enabled) {
        auto button = screen->payBtn.lock();
        button->setTitle(title, kit::ControlState::normal);
        button->setEnabled(enabled);
        button->setAlpha(enabled ? 1.0 : 0.3);
    }

    std::shared_ptr<kit::Window> window = std::make_shared<kit::Window>();
    std::shared_ptr<MainSBViewController> screen;
};

}  // namespace korvanta::testing

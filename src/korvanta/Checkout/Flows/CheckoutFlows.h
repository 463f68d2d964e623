// CheckoutFlows: the flows of one checkout and the charge they share, made together over one flow
// context.
//
// Threading: main queue only. Ownership: the checkout screen owns it after the context it was made
// with, so the flows go before their context.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "korvanta/Checkout/CheckoutCharge.h"
#include "korvanta/Checkout/Flows/AddressListFlow.h"
#include "korvanta/Checkout/Flows/BharatQRFlow.h"
#include "korvanta/Checkout/Flows/CardFlow.h"
#include "korvanta/Checkout/Flows/CustomerDetailsFlow.h"
#include "korvanta/Checkout/Flows/EMIFlow.h"
#include "korvanta/Checkout/Flows/FlowContext.h"
#include "korvanta/Checkout/Flows/InAppUPIFlow.h"
#include "korvanta/Checkout/Flows/NetBankingFlow.h"
#include "korvanta/Checkout/Flows/OffersFlow.h"
#include "korvanta/Checkout/Flows/OptionRules.h"
#include "korvanta/Checkout/Flows/PaymentFlow.h"
#include "korvanta/Checkout/Flows/SignInFlow.h"
#include "korvanta/Checkout/Flows/UPIFlow.h"
#include "korvanta/Checkout/Flows/WalletFlow.h"
#include "korvanta/EMI/EMIFigures.h"

namespace korvanta {

struct CheckoutFlows {
    // What the flows ask of the checkout screen beyond their context: its routes and its rules.
    struct ScreenLinks {
        std::function<void()> routeByPaymentType;
        std::function<void()> showPaymentOptions;
        std::function<void(const std::string& code)> paymentOptionSelected;
        std::function<bool()> shouldShowLogin;
        std::function<bool()> isSaveCardAllowed;
        std::function<kit::WebViewConfiguration()> pageViewerConfiguration;
    };

    CheckoutFlows(FlowContext& context, const ScreenLinks& screen)
        : bharatQR(std::make_shared<BharatQRFlow>(context)),
          wallet(std::make_shared<WalletFlow>(context)),
          offers(std::make_shared<OffersFlow>(
              context, OffersFlow::Links{
                           [this](bool removePromotion) { charge.priceSelectedModeAgain(removePromotion); },
                           [this](const std::vector<std::string>& names) {
                               return charge.selectOfferedInstrument(names);
                           },
                           screen.showPaymentOptions, screen.paymentOptionSelected})),
          netBanking(std::make_shared<NetBankingFlow>(context)),
          upi(std::make_shared<UPIFlow>(context)),
          card(std::make_shared<CardFlow>(
              context,
              CardFlow::Links{
                  [this] { offers->refreshPromotionBanner(); },
                  [this](const kit::SensitiveString& cardNumber,
                         CheckoutCharge::EmiPlansCompletion completion) {
                      charge.getEmiPlans(cardNumber, std::move(completion));
                  },
                  [this](const std::optional<EMIOptionCardNamePOJO>& emiOption, bool isPaymentOptionCard,
                         const std::optional<std::string>& cardType) {
                      emi->showEMIPlans(emiOption, isPaymentOptionCard,
                                        cardType ? emiCardTypeFromRawValue(*cardType) : std::nullopt);
                  },
                  // The plan table over card entry is the EMI flow's.
                  [this](bool removePromotion) { return emi->priceCardPlanIfShown(removePromotion); },
                  screen.isSaveCardAllowed})),
          customerDetails(std::make_shared<CustomerDetailsFlow>(
              context, CustomerDetailsFlow::Links{screen.shouldShowLogin, screen.routeByPaymentType})),
          addressList(std::make_shared<AddressListFlow>(
              context,
              AddressListFlow::Links{[this](const std::string& zipCode, ZipLookupCompletion completion) {
                                         customerDetails->fetchZipDetails(zipCode, std::move(completion));
                                     },
                                     screen.routeByPaymentType})),
          signIn(std::make_shared<SignInFlow>(
              context,
              SignInFlow::Links{[this] { customerDetails->showBillingInfo(); },
                                [this] { customerDetails->showShippingInfo(); },
                                [this] { addressList->showBillingAddressList(); }, screen.shouldShowLogin,
                                screen.routeByPaymentType, screen.pageViewerConfiguration})),
          inAppUPI(std::make_shared<InAppUPIFlow>(context)),
          emi(std::make_shared<EMIFlow>(context, *card)),
          charge(context, *offers, *this) {
        byKey_[key(StepFlow::signIn)] = signIn.get();
        byKey_[key(StepFlow::addressList)] = addressList.get();
        byKey_[key(StepFlow::customerDetails)] = customerDetails.get();
        byKey_[key(StepFlow::cards)] = card.get();
        byKey_[key(StepFlow::emi)] = emi.get();
        byKey_[key(StepFlow::netBanking)] = netBanking.get();
        byKey_[key(StepFlow::upi)] = upi.get();
        byKey_[key(StepFlow::walletsAndPayLater)] = wallet.get();
        byKey_[key(StepFlow::bharatQR)] = bharatQR.get();
        byKey_[key(StepFlow::inAppUPI)] = inAppUPI.get();
        makeAddedFlows(context);
    }

    // Makes the flow of an added key over the checkout's context.
    using FlowMaker = std::function<std::shared_ptr<PaymentFlow>(FlowContext&)>;
    // Adds the flow of a key beyond the built-in ones (stepFlowCount and above), for a payment mode
    // made outside the framework: every checkout made afterwards makes it, after the built-in flows,
    // and the step and option rows that name the key reach it. Added before the first checkout
    // starts, for the process. False, with nothing added, for a built-in key or one already added.
    static bool addFlow(StepFlow key, FlowMaker make);

    // The flow that owns the steps of `flow` in the step table; null for the checkout's own steps.
    PaymentFlow* flow(StepFlow flow) const {
        if (key(flow) < byKey_.size()) return byKey_[key(flow)];
        for (const auto& [addedKey, added] : added_)
            if (addedKey == flow) return added.get();
        return nullptr;
    }
    // The flow that shows the option `code` (see OptionRules.h); null when no flow does.
    PaymentFlow* flowForOption(std::string_view code) const {
        const OptionRule* rule = optionRule(code);
        return rule ? flow(rule->flow) : nullptr;
    }

    const std::shared_ptr<BharatQRFlow> bharatQR;
    const std::shared_ptr<WalletFlow> wallet;  // wallets and pay later
    const std::shared_ptr<OffersFlow> offers;
    const std::shared_ptr<NetBankingFlow> netBanking;  // net banking and NEFT/RTGS
    const std::shared_ptr<UPIFlow> upi;
    const std::shared_ptr<CardFlow> card;  // card entry, saved cards, the CVV sheet, the scanner
    const std::shared_ptr<CustomerDetailsFlow> customerDetails;  // billing, shipping and GST forms
    const std::shared_ptr<AddressListFlow> addressList;  // one-click address lists and the address sheet
    const std::shared_ptr<SignInFlow> signIn;            // login, OTP, the account sheet and the page viewer
    const std::shared_ptr<InAppUPIFlow> inAppUPI;        // device binding and the linked accounts
    const std::shared_ptr<EMIFlow> emi;  // the group chooser, the plan table and the EMI card entry

  private:
    // The flows of the added keys, in the order they were added.
    std::vector<std::pair<StepFlow, std::shared_ptr<PaymentFlow>>> added_;

  public:
    // Goes first, before the flows it reaches.
    CheckoutCharge charge;

  private:
    static constexpr size_t key(StepFlow flow) { return static_cast<size_t>(flow); }
    void makeAddedFlows(FlowContext& context);
    std::array<PaymentFlow*, stepFlowCount> byKey_{};
};

}  // namespace korvanta

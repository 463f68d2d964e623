// AddressListFlow: the one-click address lists, the address sheet and PROCEED on the lists.
#include "korvanta/Checkout/Flows/AddressListFlow.h"

#include "kit/Strings.h"
#include "korvanta/Checkout/Flows/FlowContext.h"
#include "korvanta/Checkout/Flows/ScreenValues.h"
#include "korvanta/Checkout/HeldScreen.h"
#include "korvanta/Checkout/MainSBStoryboard.h"
#include "korvanta/Customer/EditOneClickAddrController.h"
#include "korvanta/Customer/OneClickBillingAddrController.h"
#include "korvanta/Customer/OneClickShippingAddrController.h"
#include "korvanta/State/ModuleState.h"

namespace korvanta {

namespace {

// Reads the module-wide merchant settings at each call, so the answer follows whatever they hold
// at that moment. "y" and "Y" both count as yes; missing settings count as no.
bool shippingListAsked() {
    const auto& s = currentMerchantSettings;
    return s && kit::uppercased(kit::valueOrEmpty(s->settingShippingAddr)) == "Y";
}

// Holds a new screen from its storyboard in `holder` (releasing the one it replaces), tags its view for
// `step` (none for the sheet) and links it back to the flow. False, with the holder absent, when the
// storyboard yields no such screen.
template <class T>
bool createAddressScreen(std::shared_ptr<T>& holder, CheckoutStep step, AddressListFlow& flow,
                         FlowContext& context) {
    holder = instantiateScreen<T>();
    if (!holder) return false;
    // The values and delegates are set before view() is first asked for below, because loading the
    // view may already read them.
    holder->screenValues = customerScreenValues(context.session().customer());
    // A weak link, since the flow owns the screen and a strong one back would keep both alive. It
    // works only while the flow itself is held by a shared_ptr.
    holder->delegate = flow.weak_from_this();
    // Compiled in only for screen types that have a commonDelegate member, so one template serves
    // both kinds.
    if constexpr (requires { holder->commonDelegate; }) holder->commonDelegate = context.commonDelegate();
    // The step in front is found by its view tag, so step 4, the shipping list, is tagged 204.
    if (step != CheckoutStep::none) holder->view()->setTag(tagOf(step));
    return true;
}

// Returns a copy, so the entry outlives the screen whose list it came from. With three entries,
// indexes 0 to 2 give one, while -1 and 3 give nothing, as does any index into an empty list.
template <class T>
std::optional<T> listEntryAt(const std::vector<T>& list, int64_t index) {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return std::nullopt;
    return list[static_cast<size_t>(index)];
}

}  // namespace

// The context is kept by reference and must outlive the flow.
AddressListFlow::AddressListFlow(FlowContext& context, Links links)
    : context_(context), links_(std::move(links)) {}

// Replaces any billing list already held, so a repeated call starts with a fresh screen. If none
// can be made, the holder is left empty and neither the stage nor the header changes.
void AddressListFlow::showBillingAddressList() {
    auto& list = billingAddressListVC;
    list = instantiateScreen<OneClickBillingAddrController>();
    if (!list) return;
    list->delegate = weak_from_this();
    // Read when the rows are built, as the view loads.
    list->isShippingEnabled = shippingListAsked();
    list->screenValues = customerScreenValues(context_.session().customer());
    list->view()->setTag(tagOf(CheckoutStep::billingAddressList));
    context_.stage().embedStepScreen(list->view());
    context_.header().setHeaderOnShow(CheckoutStep::billingAddressList);
}

void AddressListFlow::showShippingAddressList() {
    if (!createAddressScreen(shippingAddressListVC, CheckoutStep::shippingAddressList, *this, context_))
        return;
    context_.stage().embedStepScreen(shippingAddressListVC->view());
    // The billing list's own answer is used while that list is held; without one, shipping counts
    // as different. This is why proceed() keeps the billing list alive when it moves on to
    // shipping.
    shippingAddressListVC->configure(!billingAddressListVC || billingAddressListVC->isShippingDifferent());
    context_.header().setHeaderOnShow(CheckoutStep::shippingAddressList);
}

void AddressListFlow::showEditAddress(AddressType type, const std::optional<CustomerDTO>& billingAddress,
                                      const std::optional<CustomerAddressList>& shippingAddress) {
    auto& sheet = editAddressVC;
    // One still sliding away goes at once, so that its slide's end cannot take the new one.
    releaseHeldScreen(sheet);
    sheet = instantiateScreen<EditOneClickAddrController>();
    if (!sheet) return;
    sheet->delegate = weak_from_this();
    sheet->screenValues = customerScreenValues(context_.session().customer());
    sheet->commonDelegate = context_.commonDelegate();
    // The mode is read as the view loads.
    sheet->addrType = type;
    // Embedded as a child and given no step tag, so the address list beneath remains the step in
    // front.
    context_.stage().embedChildScreen(sheet->view());
    sheet->configure(billingAddress, shippingAddress);
}

// Stores the chosen address in the session before any list is released, since the choice is read
// from the screen. Steps other than the two lists are ignored.
void AddressListFlow::proceed(CheckoutStep step) {
    auto& choices = context_.session().customer();
    if (step == CheckoutStep::billingAddressList) {
        // A missing list or an index without a row clears the earlier choice, and the checkout
        // still moves on.
        const auto& list = billingAddressListVC;
        // An index outside the list reads no row.
        choices.selectedBillingDTO =
            list ? listEntryAt(list->billingAddressList, list->selectedIndex) : std::nullopt;
        if (shippingListAsked()) {
            showShippingAddressList();
        } else {
            releaseHeldScreen(billingAddressListVC);
            links_.routeByPaymentType();
        }
    } else if (step == CheckoutStep::shippingAddressList) {
        const auto& list = shippingAddressListVC;
        choices.selectedShippingDTO =
            list ? listEntryAt(list->shippingAddrList, list->selectedIndex) : std::nullopt;
        // Both lists go only now, once the shipping choice has been copied and nothing more is
        // needed from the billing list. Routing comes last, when the address screens are already
        // gone.
        releaseHeldScreen(billingAddressListVC);
        releaseHeldScreen(shippingAddressListVC);
        links_.routeByPaymentType();
    }
}

void AddressListFlow::fetchZipDetails(const std::string& zipCode, ZipLookupCompletion completion) {
    links_.fetchZipDetails(zipCode, std::move(completion));
}

bool AddressListFlow::holdsEditAddressSheet() const { return editAddressVC != nullptr; }

// Compares by identity, so a late call from a sheet that has been replaced leaves the new one
// standing. The release may destroy the very sheet passed in, so the reference must not be used
// after it.
void AddressListFlow::removeEditAddressSheet(const EditOneClickAddrController& sheet) {
    if (editAddressVC.get() == &sheet) releaseHeldScreen(editAddressVC);
}

// This and the three routines below update a list only while it is held; with no list on hand the
// address is dropped without notice.
void AddressListFlow::addBillingAddress(const CustomerDTO& address) {
    if (auto& list = billingAddressListVC) list->addAddress(address);
}

void AddressListFlow::replaceBillingAddress(const CustomerDTO& address) {
    if (auto& list = billingAddressListVC) list->replaceAddress(address);
}

void AddressListFlow::addShippingAddress(const CustomerAddressList& address) {
    if (auto& list = shippingAddressListVC) list->addAddress(address);
}

void AddressListFlow::replaceShippingAddress(const CustomerAddressList& address) {
    if (auto& list = shippingAddressListVC) list->replaceAddress(address);
}

// ---- Its screens ----

void AddressListFlow::registerScreens() {
    // These are the three screen types the showing routines instantiate; a new screen for this
    // flow belongs in both places.
    registerScreen<OneClickBillingAddrController>();
    registerScreen<OneClickShippingAddrController>();
    registerScreen<EditOneClickAddrController>();
}

// ---- Its screens ----

std::shared_ptr<kit::ViewController> AddressListFlow::heldScreen(CheckoutStep step) const {
    // Only the two lists are steps. The edit sheet is not reported here; holdsEditAddressSheet()
    // answers for it.
    if (step == CheckoutStep::billingAddressList) return billingAddressListVC;
    if (step == CheckoutStep::shippingAddressList) return shippingAddressListVC;
    return nullptr;
}

// Drops the screen alone: the address chosen on it stays in the session. Other steps are ignored.
void AddressListFlow::release(CheckoutStep step) {
    if (step == CheckoutStep::billingAddressList)
        releaseHeldScreen(billingAddressListVC);
    else if (step == CheckoutStep::shippingAddressList)
        releaseHeldScreen(shippingAddressListVC);
}

}  // namespace korvanta

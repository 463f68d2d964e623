// APIEndpoint: the table of operations.
#include "korvanta/Network/APIEndpoint.h"

#include <array>

namespace korvanta {

namespace {

// Answers which base URL and which path belong to a gateway operation, both from one constant
// table. The endpoint's number is the row index, so baseOf and pathOf share a single lookup and
// the rows must keep the order of the enum.
struct Operation {
    APIBase base;
    std::string_view path;
};

// Row 0 is getMerchantSetting, row 20 createDevice, row 31 accountDelete. A surplus row fails to
// compile, but a missing one would leave the last row with the transaction base and an empty path.
constexpr std::array<Operation, apiEndpointCount> operations = {{
    {APIBase::api, "/getMerchantSetting"},
    {APIBase::api, "/getCountryList"},
    {APIBase::api, "/getPaymentOptions"},
    {APIBase::api, "/getchargeToCustomer"},
    {APIBase::transaction, "/initTrans"},
    {APIBase::api, "/checkCvvLessMid"},
    {APIBase::api, "/getEmiPlans"},
    {APIBase::api, "/deleteCustomerCard"},
    {APIBase::api, "/validateCustomer"},
    {APIBase::api, "/verifyCustomerOneClick"},
    {APIBase::api, "/verifyEmail"},
    {APIBase::api, "/verifyMobile"},
    {APIBase::api, "/resendOtpEmail"},
    {APIBase::api, "/resendOtpPhone"},
    {APIBase::api, "/deleteShippingAddress"},
    {APIBase::api, "/validateCard"},
    {APIBase::api, "/checkStatus"},
    {APIBase::api, "/initiateAbort"},
    {APIBase::api, "/verifyVPA"},
    {APIBase::api, "/fetchZipDetails"},
    {APIBase::bhim, "/createDevice"},
    {APIBase::bhim, "/validateDevice"},
    {APIBase::bhim, "/listKeys"},
    {APIBase::bhim, "/fetchToken"},
    {APIBase::bhim, "/listBanks"},
    {APIBase::bhim, "/addAccount"},
    {APIBase::bhim, "/getAllAccounts"},
    {APIBase::bhim, "/balanceEnquiry"},
    {APIBase::bhim, "/payment"},
    {APIBase::bhim, "/setMPIN"},
    {APIBase::bhim, "/activateAccount"},
    {APIBase::bhim, "/accountDelete"},
}};

// The at() call throws std::out_of_range for a number outside 0 to 31.
const Operation& operationOf(APIEndpoint endpoint) { return operations.at(static_cast<size_t>(endpoint)); }

}  // namespace

APIBase baseOf(APIEndpoint endpoint) { return operationOf(endpoint).base; }

std::string_view pathOf(APIEndpoint endpoint) { return operationOf(endpoint).path; }

}  // namespace korvanta

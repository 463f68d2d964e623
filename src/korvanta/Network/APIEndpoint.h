// APIEndpoint: the gateway's operations, each bound to one of the three base URLs and a path.
#pragma once

#include <string_view>

namespace korvanta {

// Numbered as the gateway numbers them: 0 to 19 take form bodies, 20 to 31 JSON bodies.
enum class APIEndpoint {
    getMerchantSetting = 0,
    getCountryList,
    getPaymentOptions,
    getChargeToCustomer,
    initTrans,
    checkCvvLessMid,
    getEmiPlans,
    deleteCustomerCard,
    validateCustomer,
    verifyCustomerOneClick,
    verifyEmail,
    verifyMobile,
    resendOtpEmail,
    resendOtpPhone,
    deleteShippingAddress,
    validateCard,
    checkStatus,
    initiateAbort,
    verifyVPA,
    fetchZipDetails,
    createDevice,
    validateDevice,
    listKeys,
    fetchToken,
    listBanks,
    addAccount,
    getAllAccounts,
    balanceEnquiry,
    payment,
    setMPIN,
    activateAccount,
    accountDelete,
};

inline constexpr int apiEndpointCount = 32;

enum class APIBase { transaction, api, bhim };

// The base URL an operation hangs under and its path below it ("/getMerchantSetting").
APIBase baseOf(APIEndpoint endpoint);
std::string_view pathOf(APIEndpoint endpoint);

}  // namespace korvanta

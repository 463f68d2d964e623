// SignInReplies: the local gateway's answers to the one-click sign-in, following what was asked:
// the customer validation, the three OTP verifications and the two resends.
//
// The gateway knows three customers:
//
//   mobile       e-mail                     id     verified            saved address
//   9820012345   rahul.sharma@example.com   77120  mobile and e-mail   yes (two addresses)
//   9820054321   asha.rao@example.com       88213  mobile only         none ("customer_address" "")
//   9820077777   vikram.iyer@example.com    66120  e-mail only         none ("customer_address" "")
//
// Validation: "isEmailExist" and "isMobileNoExist" say whether the e-mail address and the mobile
// number belong to a known customer; a mobile number and an e-mail address of two different known
// customers fail (code 1 with its messageDesc).
// Verification: the one-time password is 123456; any other answers code 1, "Invalid OTP. Please try
// again.". The first verification (/verifyCustomerOneClick) answers the customer of the mobile number,
// else of the e-mail address, with the profile's verified flags as listed, so Rahul signs in in one
// stage, Asha in two (an e-mail stage follows) and Vikram in two (a mobile stage follows); an unknown
// customer gets a new profile (id 90001) with nothing verified and no address. A later verification
// (/verifyEmail, /verifyMobile) answers the customer of its "customerId" with both contacts verified, or code
// 1 for an unknown id. Resend: code 0 when the request carries the address or number the OTP goes to, else
// code 1 with its messageDesc.
//
// Not thread-safe: the gateway calls it under its own lock.
#pragma once

#include <optional>
#include <string>

#include "gateway/Scenario.h"

namespace korvanta::gateway {

inline constexpr const char* signInOTP = "123456";

// The reply for a sign-in request (by path below the API base); none for any other path.
std::optional<Reply> answerSignIn(const std::string& path, const std::string& body);

}  // namespace korvanta::gateway

// SignInReplies: validation, OTP verification and resend by the contacts and the OTP asked with.
#include "gateway/SignInReplies.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string_view>

#include "gateway/Gateway.h"
#include "gateway/PaymentPages.h"
#include "gateway/ScenarioDocuments.h"

namespace korvanta::gateway {

namespace {

// Answers sign-in requests from a small fixed table of customers and the fields of the form body.
// answerSignIn() picks a handler by path; the handlers look customers up by mobile, e-mail or id
// and build a JSON reply, with verified() shared by the first and the later verifications. Nothing
// is remembered between requests: a later stage knows its customer only by the id the request
// carries. Lookups return pointers into the table, so two results are the same customer exactly
// when the pointers are equal.
struct Customer {
    int64_t id;
    const char* mobile;
    const char* email;
    const char* name;
    bool mobileVerified;
    bool emailVerified;
};

constexpr Customer customers[] = {
    {77120, "9820012345", "rahul.sharma@example.com", "Rahul Sharma", true, true},
    {88213, "9820054321", "asha.rao@example.com", "Asha Rao", true, false},
    {66120, "9820077777", "vikram.iyer@example.com", "Vikram Iyer", false, true},
};
// Handed out by verified() when no customer matches and accepted back by verifyLater(). It must
// differ from the ids in the table, or byID() would find that customer instead.
constexpr int64_t newCustomerID = 90001;

// Returns the first field of that name. A missing field and an empty one look the same to the
// caller.
std::string field(const std::string& body, std::string_view name) {
    for (const auto& [key, value] : parseFormBody(body))
        if (key == name) return value;
    return "";
}

const Customer* byMobile(const std::string& mobile) {
    for (const auto& c : customers)
        if (mobile == c.mobile) return &c;
    return nullptr;
}

const Customer* byEmail(const std::string& email) {
    for (const auto& c : customers)
        if (email == c.email) return &c;
    return nullptr;
}

// Compares as text, so an id that is no number simply matches nobody, and "077120" does not match
// 77120.
const Customer* byID(const std::string& id) {
    for (const auto& c : customers)
        if (id == std::to_string(c.id)) return &c;
    return nullptr;
}

// The failure is told in the body alone: the HTTP status stays 200.
Reply failure(std::string_view messageDesc) {
    nlohmann::json reply = {{"code", 1}, {"message", "FAILURE"}, {"messageDesc", messageDesc}};
    return Reply::json(reply.dump());
}

// The first known customer's profile and saved addresses, from the fixture.
nlohmann::json rahulsReply() {
    std::ifstream in(fixturesFolder().string() + "/TransKorvanta/v4/verifyCustomerOneClick.json");
    std::stringstream text;
    text << in.rdbuf();
    // Parsing does not throw. A fixture that is missing or broken gives a discarded value, which
    // verified() catches with is_object().
    return nlohmann::json::parse(text.str(), nullptr, false);
}

// A verification answer for `customer` (none: a new one with the request's contacts).
Reply verified(const Customer* customer, const std::string& body, bool everythingVerified) {
    const auto yn = [](bool y) { return y ? "Y" : "N"; };
    nlohmann::json reply;
    // Tied to the table's order: the first entry must stay the customer whose profile the fixture
    // holds.
    if (customer && customer->id == customers[0].id) {
        reply = rahulsReply();
        if (!reply.is_object()) return failure("The customer could not be read");
    } else {
        nlohmann::json profile = {
            {"customer_id", customer ? customer->id : newCustomerID},
            {"customer_name", customer ? customer->name : ""},
            {"customer_email", customer ? customer->email : field(body, "email")},
            {"customer_mobile", customer ? customer->mobile : field(body, "mobNumber")},
            {"customer_address", ""},
            {"customer_mobile_verified", yn(everythingVerified || (customer && customer->mobileVerified))},
            {"customer_email_verified", yn(everythingVerified || (customer && customer->emailVerified))},
            {"customer_mobile_country_isd_code", 91},
        };
        reply = {{"code", 0},
                 {"message", "SUCCESS"},
                 {"messageDesc", "OTP verified"},
                 {"customerDTO", profile},
                 {"customerAddressList", nlohmann::json::array()}};
    }
    // Needed for the reply read from the fixture, whose flags come from the file; the profile
    // built above already has them set.
    if (everythingVerified) {
        reply["customerDTO"]["customer_mobile_verified"] = "Y";
        reply["customerDTO"]["customer_email_verified"] = "Y";
    }
    return Reply::json(reply.dump());
}

Reply validate(const std::string& body) {
    const Customer* mobile = byMobile(field(body, "mobNumber"));
    const Customer* email = byEmail(field(body, "email"));
    // Fails only when both are known and differ. A known mobile number with an unknown e-mail
    // address passes and answers "Y" for the one and "N" for the other.
    if (mobile && email && mobile != email)
        return failure("This mobile number and e-mail address belong to different customers");
    nlohmann::json reply = {
        {"code", 0},
        {"message", "SUCCESS"},
        {"messageDesc", ""},
        {"data", {{"isEmailExist", email ? "Y" : "N"}, {"isMobileNoExist", mobile ? "Y" : "N"}}}};
    return Reply::json(reply.dump());
}

Reply verifyFirst(const std::string& body) {
    if (field(body, "otp") != signInOTP) return failure("Invalid OTP. Please try again.");
    const Customer* customer = byMobile(field(body, "mobNumber"));
    // The mobile number decides; the e-mail address is looked at only when that number is unknown,
    // so a mismatched pair is not refused here.
    if (!customer) customer = byEmail(field(body, "email"));
    return verified(customer, body, false);
}

Reply verifyLater(const std::string& body) {
    if (field(body, "otp") != signInOTP) return failure("Invalid OTP. Please try again.");
    const std::string id = field(body, "customerId");
    const Customer* customer = byID(id);
    // The new customer's id is let through with `customer` still null, so verified() builds the
    // profile from the contacts in this request.
    if (!customer && id != std::to_string(newCustomerID)) return failure("Customer not found");
    return verified(customer, body, true);
}

Reply resend(const std::string& body, std::string_view destinationField, std::string_view sentText,
             std::string_view missingText) {
    // Only asks whether the contact was sent, not whether it belongs to a known customer.
    if (field(body, destinationField).empty()) return failure(missingText);
    nlohmann::json reply = {{"code", 0}, {"message", "SUCCESS"}, {"messageDesc", sentText}};
    return Reply::json(reply.dump());
}

}  // namespace

std::optional<Reply> answerSignIn(const std::string& path, const std::string& body) {
    const std::string base(Gateway::apiBase);
    // A body without the contacts is no screen's: the fixture answers it.
    bool hasContacts = false;
    for (const auto& [key, value] : parseFormBody(body))
        if (key == "mobNumber") hasContacts = true;
    // The field's presence counts, not its value: an empty mobile number still gets an answer from
    // the handlers below.
    if (!hasContacts) return std::nullopt;
    if (path == base + "/validateCustomer") return validate(body);
    if (path == base + "/verifyCustomerOneClick") return verifyFirst(body);
    if (path == base + "/verifyEmail" || path == base + "/verifyMobile") return verifyLater(body);
    if (path == base + "/resendOtpEmail")
        return resend(body, "email", "OTP sent to your e-mail address",
                      "There is no e-mail address to send the OTP to");
    if (path == base + "/resendOtpPhone")
        return resend(body, "mobNumber", "OTP sent to your mobile number",
                      "There is no mobile number to send the OTP to");
    return std::nullopt;
}

}  // namespace korvanta::gateway

// Tests of the one-click customer reply decoding and of what the one-click record keeps.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Models/ModelFixtures.h"
#include "korvanta/Models/VerifyOneClickModel.h"
#include "korvanta/State/ModuleState.h"

namespace korvanta::modeltests {
namespace {

using nlohmann::json;

// Feeds literal JSON replies to VerifyOneClickModel::decode and compares the decoded models, the
// error texts and the kept record with expected values. The realistic reply below is shared: one
// test compares it with hand-built structs, one alters it node by node, and the record tests use
// it as the newer or late verification. The record tests work on the module-wide oneClickCustomer,
// and checkoutGeneration() tells which checkout an answer belongs to. They reset the module state
// before they set anything up and again at the end, so that no record leaks into another test.
const char* const kVerifiedReply = R"({
    "code": 0,
    "message": "SUCCESS",
    "messageDesc": "Customer verified",
    "customerDTO": {
        "customer_id": 88213, "customer_name": "Asha Rao", "customer_email": "asha@example.in",
        "customer_mobile": "9820012345", "customer_address": "12 Hill Road", "customer_city": "Mumbai",
        "customer_state": "Maharashtra", "customer_zip": "400050", "customer_country": "India",
        "customer_billing_email": "billing@example.in", "customer_billing_phone": "9820054321",
        "customer_mobile_verified": "Y", "customer_email_verified": "n",
        "customer_mobile_country_isd_code": 91, "customer_since": "2021-04-01"
    },
    "customerAddressList": [
        {"customer_id": 88213, "addr_id": 5, "addr_type": "HOME", "addr_customer_name": "Asha Rao",
         "addr_address": "12 Hill Road", "addr_city": "Mumbai", "addr_state": "Maharashtra",
         "addr_zip": "400050", "addr_country": "India", "addr_date": "2024-01-09 10:12:00",
         "addr_phone": "9820012345", "addr_default": "Y", "addr_landmark": "Opp. park"},
        {"addr_id": 6, "addr_city": "Pune"}
    ]
})";

// Filled by position, so the values must stay in the order in which CustomerDTO declares its
// fields. The reply's customer_since has no place here because the model does not read it, and the
// lower-case "n" is expected exactly as it was sent.
CustomerDTO verifiedProfile() {
    return {88213,         "Asha Rao", "asha@example.in", "9820012345",         "12 Hill Road", "Mumbai",
            "Maharashtra", "400050",   "India",           "billing@example.in", "9820054321",   "Y",
            "n",           91};
}

TEST(VerifyOneClickModelTest, RepliesDecodeWithAbsentFieldsWhereKeysAreMissingOrMisplaced) {
    // Also filled by position. The entry's addr_landmark is left out because decoding ignores it.
    CustomerAddressList home{88213,          5,
                             "HOME",         "Asha Rao",
                             "12 Hill Road", "Mumbai",
                             "Maharashtra",  "400050",
                             "India",        "2024-01-09 10:12:00",
                             "9820012345",   "Y"};
    // The second list entry sends just two keys, so the other fields must stay absent instead of
    // making the entry fail.
    CustomerAddressList pune;
    pune.addrID = 6;
    pune.addrCity = "Pune";
    CustomerDTO onlyID;
    onlyID.customerID = 17;
    struct Case {
        const char* name;
        const char* reply;
        VerifyOneClickModel expected;
    };
    // The expected values stand in the order code, message, address list, profile, description. In
    // the third place {} means that no list was sent, which differs from the empty vector expected
    // for "customerAddressList": [] in the last case.
    const Case cases[] = {
        {"realistic",
         kVerifiedReply,
         {0, "SUCCESS", std::vector{home, pune}, verifiedProfile(), "Customer verified"}},
        {"only an id", R"({"code": 0, "customerDTO": {"customer_id": 17}})", {0, {}, {}, onlyID, {}}},
        // The profile stands at the top level; inside a "data" object it is not read.
        {"profile under data",
         R"({"code": 0, "data": {"customerDTO": {"customer_id": 17}, "customerAddressList": []}})",
         {0, {}, {}, {}, {}}},
        {"failure", R"({"code": 1, "messageDesc": "Invalid OTP"})", {1, {}, {}, {}, "Invalid OTP"}},
        {"empty list and nulls",
         R"({"code": null, "customerAddressList": [], "customerDTO": null})",
         {{}, {}, std::vector<CustomerAddressList>{}, {}, {}}},
    };
    for (const Case& c : cases) {
        auto model = VerifyOneClickModel::decode(c.reply);
        // Stops the test before the next line dereferences a result that holds no model.
        ASSERT_TRUE(model.ok()) << c.name << ": " << model.error().message;
        EXPECT_EQ(*model, c.expected) << c.name;
    }
}

// Every value of the realistic reply is read with its type (a value of another JSON type fails the
// whole reply, naming where), except under the keys the model does not read; null counts as absent.
TEST(VerifyOneClickModelTest, EveryValueIsTypeCheckedAndNullIsAbsent) {
    // Written in the same form as node.path, with list positions in brackets, because the lookup
    // below compares the two texts.
    const std::set<std::string> unread = {"customerDTO.customer_since",
                                          "customerAddressList[0].addr_landmark"};
    json parsed = json::parse(kVerifiedReply);
    for (const auto& node : allNodes(parsed)) {
        SCOPED_TRACE(node.path);
        // The error must name the edited node, so the reply may hold just this one wrong value
        // when it is decoded.
        withReplaced(parsed, node.pointer, wrongTypeFor(parsed[node.pointer]), [&](const json& edited) {
            auto result = VerifyOneClickModel::decode(edited.dump());
            // A wrong type under an unread key must go unnoticed. The return leaves the lambda
            // alone, so the null check below still runs for this node.
            if (unread.count(node.path)) {
                EXPECT_TRUE(result.ok());
                return;
            }
            ASSERT_FALSE(result.ok());
            // For example, a wrong type at the first entry's addr_id must end the message with "
            // (customerAddressList[0].addr_id)".
            EXPECT_EQ(result.error().message, kWrongFormat + " (" + node.path + ")");
        });
        // A null list element is a missing value, which fails the list; anywhere else null is absent.
        withReplaced(parsed, node.pointer, nullptr, [&](const json& edited) {
            auto result = VerifyOneClickModel::decode(edited.dump());
            if (node.inList) {
                ASSERT_FALSE(result.ok());
                EXPECT_EQ(result.error().message, kMissing + " (" + node.path + ")");
            } else {
                EXPECT_TRUE(result.ok()) << result.error().message;
            }
        });
    }
}

TEST(VerifyOneClickModelTest, ValuesOfTheWrongKindAndRepliesThatAreNotAnObjectFail) {
    struct Case {
        const char* reply;
        const char* path;
    };
    // No value is converted to fit: the text "17" is not taken as the number 17, 1.5 is not cut
    // down to 1, and a single object is not taken as a list of one. The path names the innermost
    // value that does not fit, and for a container of the wrong kind the container itself.
    const Case cases[] = {
        {R"({"customerDTO": {"customer_id": "17"}})", "customerDTO.customer_id"},
        {R"({"customerDTO": {"customer_mobile_country_isd_code": "91"}})",
         "customerDTO.customer_mobile_country_isd_code"},
        {R"({"customerDTO": [{"customer_id": 17}]})", "customerDTO"},
        {R"({"customerAddressList": {"addr_id": 5}})", "customerAddressList"},
        {R"({"customerAddressList": [{"addr_id": 1.5}]})", "customerAddressList[0].addr_id"},
        {R"({"code": "0"})", "code"},
    };
    for (const Case& c : cases) {
        auto model = VerifyOneClickModel::decode(c.reply);
        ASSERT_FALSE(model.ok()) << c.reply;
        EXPECT_EQ(model.error().message, kWrongFormat + " (" + c.path + ")");
    }
    // "[]" and "null" are valid JSON but not objects. A null reply therefore fails, although null
    // under a key merely counts as absent.
    for (const char* reply : {"", "{", "[]", "null", "<html>502 Bad Gateway</html>"})
        EXPECT_FALSE(VerifyOneClickModel::decode(reply).ok()) << reply;
}

// Only a reply that answers code 0 becomes the record; a failed reply or a failed request leaves
// the record of the earlier, successful verification as it was.
TEST(OneClickRecordTest, KeepsOnlyAVerificationThatAnsweredCodeZero) {
    auto earlier = VerifyOneClickModel::decode(R"({"code": 0, "customerDTO": {"customer_id": 17}})");
    auto verified = VerifyOneClickModel::decode(kVerifiedReply);
    ASSERT_TRUE(earlier.ok() && verified.ok());
    // The two variants differ from the good reply in the code alone, so a refusal can come from
    // nothing else, although both carry a full profile.
    VerifyOneClickModel failedWithProfile = *verified;
    failedWithProfile.code = 1;
    VerifyOneClickModel noCode = *verified;
    // An absent code must not be taken for 0.
    noCode.code.reset();

    // An empty reply stands for a request that failed; an empty before or after means that no
    // record is held.
    struct Case {
        const char* name;
        std::optional<VerifyOneClickModel> reply;
        std::optional<VerifyOneClickModel> before;
        std::optional<VerifyOneClickModel> after;
    };
    const Case cases[] = {
        {"code 0 on an empty record", *verified, std::nullopt, *verified},
        {"code 0 replaces the earlier record", *verified, *earlier, *verified},
        {"code 1 with a profile", failedWithProfile, *earlier, *earlier},
        {"code 1 on an empty record", failedWithProfile, std::nullopt, std::nullopt},
        {"no code", noCode, *earlier, *earlier},
        {"failed request", std::nullopt, *earlier, *earlier},
    };
    for (const Case& c : cases) {
        // The reset comes first because it would otherwise undo the record set on the next line.
        // The generation is read at the call, so the answer counts as the current checkout's and
        // the reply alone decides the outcome.
        resetModuleState();
        oneClickCustomer = c.before;
        keepOneClickCustomer(checkoutGeneration(), c.reply);
        EXPECT_EQ(oneClickCustomer, c.after) << c.name;
    }
    resetModuleState();
}

TEST(OneClickRecordTest, EveryEndingOfItsOwnCheckoutClearsTheRecord) {
    resetModuleState();
    setCurrentOrder(KorvantaOrder{});
    // Taken before the second order is set, which moves the generation on; from then on this
    // number stands for a replaced checkout.
    const uint64_t first = checkoutGeneration();
    // The result tells whether the answer was kept: true here, because no newer checkout has
    // begun.
    EXPECT_TRUE(keepOneClickCustomer(first, *VerifyOneClickModel::decode(kVerifiedReply)));
    setCurrentOrder(KorvantaOrder{});
    EXPECT_TRUE(keepOneClickCustomer(
        checkoutGeneration(),
        *VerifyOneClickModel::decode(R"({"code": 0, "customerDTO": {"customer_id": 17}})")));
    // A late verification of the replaced checkout neither replaces nor clears the newer record.
    EXPECT_FALSE(keepOneClickCustomer(first, *VerifyOneClickModel::decode(kVerifiedReply)));
    // Clearing is bound to the generation in the same way as keeping, so an old number must change
    // nothing.
    EXPECT_FALSE(clearOneClickCustomer(first));
    ASSERT_TRUE(oneClickCustomer && oneClickCustomer->customerDTO);
    // The id tells the records apart: 17 belongs to the newer checkout, while the late reply would
    // have brought 88213.
    EXPECT_EQ(oneClickCustomer->customerDTO->customerID, 17);
    // A late ending of the earlier checkout leaves the newer customer's record alone.
    EXPECT_FALSE(endCheckoutState(first));
    ASSERT_TRUE(oneClickCustomer);
    // With the current generation the same call does end the checkout, and the record goes with
    // it.
    EXPECT_TRUE(endCheckoutState(checkoutGeneration()));
    EXPECT_FALSE(oneClickCustomer);
    resetModuleState();
}

}  // namespace
}  // namespace korvanta::modeltests

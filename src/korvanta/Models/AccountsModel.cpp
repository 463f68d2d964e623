// AccountsModel: decoding of the accounts answer and its accounts.
#include "korvanta/Models/AccountsModel.h"

#include "korvanta/Models/InAppUPIDecoding.h"

namespace korvanta {

// Turns the JSON accounts answer into an AccountsModel, one record level at a time. The answer
// reads its account list, the list decoder calls the Account overload for each element, and that
// one reaches the CredsAllow overload for the rules. The overloads are found by argument-dependent
// lookup, so they must stay in this namespace with this signature. All levels share one decoding
// state, so a single bad account fails the entire answer.
void decodeRecord(KeyedDecodingContainer& container, CredsAllow& out) {
    container.decodeIfPresent("type", out.type);
    container.decodeIfPresent("subType", out.subType);
    container.decodeIfPresent("dType", out.dType);
    container.decodeIfPresent("dLength", out.dLength);
}

void decodeRecord(KeyedDecodingContainer& container, Account& out) {
    container.decodeIfPresent("id", out.id);
    container.decodeIfPresent("maskedAccountNumber", out.maskedAccountNumber);
    container.decodeIfPresent("ifsc", out.ifsc);
    container.decodeIfPresent("mmid", out.mmid);
    container.decodeIfPresent("status", out.status);
    container.decodeIfPresent("mpinSet", out.mpinSet);
    container.decodeIfPresent("aadharEnabled", out.aadharEnabled);
    container.decodeIfPresent("type", out.type);
    container.decodeIfPresent("name", out.name);
    // Text, so "4" is read while a bare 4 fails the decode; dLength of a credential rule is the
    // reverse and takes a number.
    container.decodeIfPresent("mpinLength", out.mpinLength);
    container.decodeIfPresent("mpinType", out.mpinType);
    container.decodeIfPresent("bankCode", out.bankCode);
    container.decodeIfPresent("bankName", out.bankName);
    // Keys are matched with case, so "customerId" here would find nothing and leave the field
    // empty without an error.
    container.decodeIfPresent("CustomerId", out.customerID);
    // Absent or null leaves no list, while [] gives a list with no rules.
    container.decodeIfPresent("credsAllow", out.credsAllow);
    container.decodeIfPresent("default", out.accountDefault);
    container.decodeIfPresent("isVisible", out.isVisible);
    container.decodeIfPresent("BankId", out.bankID);
    container.decodeIfPresent("isDelegatePaymentSupported", out.isDelegatePaymentSupported);
    container.decodeIfPresent("isICDSupported", out.isICDSupported);
    container.decodeIfPresent("liteAutopayEnabled", out.liteAutopayEnabled);
    container.decodeIfPresent("createdAt", out.createdAt);
    container.decodeIfPresent("updatedAt", out.updatedAt);
    container.decodeIfPresent("balance", out.balance);
    container.decodeIfPresent("intEnabled", out.intEnabled);
    container.decodeIfPresent("liteEligible", out.liteEligible);
    container.decodeIfPresent("iin", out.iin);
    container.decodeIfPresent("totalAmnt", out.totalAmnt);
    container.decodeIfPresent("avlBal", out.avlBAL);
}

void decodeRecord(KeyedDecodingContainer& container, AccountsModel& out) {
    container.decodeIfPresent("accounts", out.accounts);
    decodeStatusFields(container, out);
}

kit::Result<AccountsModel> AccountsModel::decode(const std::optional<BhimRes>& reply) {
    return decodeInAppUPIAnswer<AccountsModel>(reply);
}

kit::Result<AccountsModel> AccountsModel::decode(std::string_view bytes) {
    return decodeInAppUPIBytes<AccountsModel>(bytes);
}

}  // namespace korvanta

// CreateDeviceResponse: decoding of the device-creation answer.
#include "korvanta/Models/CreateDeviceResponse.h"

#include "kit/Strings.h"
#include "korvanta/Models/InAppUPIDecoding.h"

namespace korvanta {

// Decodes the device-creation answer down through the registration token and its SMS details to
// the numbers a message may go to. Most fields are optional, but SMS details and their elements
// have required keys, and a missing one fails the whole answer. The SMS details are read into
// locals first and then filtered into the record.
void decodeRecord(KeyedDecodingContainer& container, Provider& out) {
    container.decodeIfPresent("number", out.number);
    container.decodeIfPresent("content", out.content);
}

void decodeRecord(KeyedDecodingContainer& container, To& out) {
    container.decodeIfPresent("airtel", out.airtel);
    container.decodeIfPresent("bsnl", out.bsnl);
    container.decodeIfPresent("default", out.defaultProvider);
}

void decodeRecord(KeyedDecodingContainer& container, SafeMultiVMN& out) {
    container.decode("channel", out.channel);
    container.decode("priority", out.priority);
    // The lenient read keeps its own failure state, so a fault inside "to" does not reach the
    // answer. It drops the value whole: a numeric airtel number also loses bsnl and default.
    container.decodeLenientlyIfPresent("to", out.to);
}

void decodeRecord(KeyedDecodingContainer& container, SMSDetails& out) {
    std::string serviceProviderNumber, content, additionalContent;
    std::vector<SafeMultiVMN> elements;
    container.decode("serviceProviderNumber", serviceProviderNumber);
    container.decode("content", content);
    container.decode("additionalContent", additionalContent);
    container.decode("multistrategyVMNs", elements);
    // Past this point all four keys were read, so the record is never filled from a partial read.
    if (container.failed()) return;
    out.serviceProviderNumber = std::move(serviceProviderNumber);
    out.content = std::move(content);
    out.additionalContent = std::move(additionalContent);
    // Set before filtering, so a list whose elements are all dropped ends as an empty list, not an
    // absent one.
    auto& kept = out.multistrategyVMNs.emplace();
    for (auto& element : elements) {
        // The filter runs after decoding, so a "USSD" element without a priority still fails the
        // answer instead of being skipped.
        if (kit::lowercased(element.channel) == "ussd") continue;
        kept.push_back({std::move(element.channel), std::move(element.priority), std::move(element.to)});
    }
}

void decodeRecord(KeyedDecodingContainer& container, RegistrationToken& out) {
    container.decodeIfPresent("id", out.id);
    container.decodeIfPresent("expiresIn", out.expiresIn);
    container.decodeIfPresent("smsDetails", out.smsDetails);
    container.decodeIfPresent("token", out.token);
}

void decodeRecord(KeyedDecodingContainer& container, CreateDeviceResponse& out) {
    container.decodeIfPresent("registrationToken", out.registrationToken);
    container.decodeIfPresent("vmnCountryCode", out.vmnCountryCode);
    container.decodeIfPresent("validateVmnDigits", out.validateVmnDigits);
    decodeStatusFields(container, out);
}

kit::Result<CreateDeviceResponse> CreateDeviceResponse::decode(const std::optional<BhimRes>& reply) {
    return decodeInAppUPIAnswer<CreateDeviceResponse>(reply);
}

kit::Result<CreateDeviceResponse> CreateDeviceResponse::decode(std::string_view bytes) {
    return decodeInAppUPIBytes<CreateDeviceResponse>(bytes);
}

}  // namespace korvanta

// UPIReplies: the local gateway's in-app UPI answers that follow what was asked. Device validation
// confirms the registration id the request names (the fixture's verified customer, with that id);
// adding an account links one at the bank the request names (its iin and bank id), after the
// fixture's accounts. A body that does not name them, and any path the scenario gives a reply of its
// own, is answered by the scenario instead.
//
// Not thread-safe: the gateway calls it under its own lock.
#pragma once

#include <optional>
#include <string>

#include "gateway/Scenario.h"

namespace korvanta::gateway {

// The reply for an in-app UPI request (by path below the UPI base); none for any other path.
std::optional<Reply> answerUPIFromRequest(const std::string& path, const std::string& body);

}  // namespace korvanta::gateway

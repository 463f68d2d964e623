// MainSBViewControllerDelegate: how the checkout screen hands its one result to the view controller
// that embeds it.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace korvanta {

class MainSBViewControllerDelegate {
  public:
    virtual ~MainSBViewControllerDelegate() = default;
    // The checkout ended with `response` (a JSON object, or absent). Main queue.
    virtual void transactionDidFinish(const std::optional<nlohmann::json>& response) = 0;
};

}  // namespace korvanta

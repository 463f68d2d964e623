// CheckoutSession: what one checkout is, apart from its screens: the checkout generation whose
// module-wide state it may clear, and its one ending.
//
// A checkout ends once. end() says whether this call is the ending; only that caller hands a result
// over and clears the module-wide state, and only while that state is still this checkout's own
// generation's (a newer order may have put its own in place since).
//
// Threading: main queue only. Ownership: a member of the checkout screen.
#pragma once

#include <cstdint>

namespace korvanta {

// How the framework's own failures end a checkout.
enum class CheckoutFailure {
    failedRequest = 1,     // status 104
    missingParameter = 2,  // status 105
    invalidParameter = 3,  // status 106
};

class CheckoutSession {
  public:
    // A session of `generation` (the module-wide checkout generation current when it was made).
    explicit CheckoutSession(uint64_t generation) : generation_(generation) {}

    uint64_t generation() const { return generation_; }
    // The embedding controller may name the generation of the order it was made with, before start.
    void setGeneration(uint64_t generation) { generation_ = generation; }

    bool hasEnded() const { return ended_; }
    // Marks the checkout ended: true for the first call alone, which then owes the one hand-over.
    bool end();

    // Clears the module-wide order, merchant settings and one-click record while they still belong
    // to this session's generation; true when they did. Harmless twice.
    bool clearModuleState() const;

  private:
    uint64_t generation_;
    bool ended_ = false;
};

}  // namespace korvanta

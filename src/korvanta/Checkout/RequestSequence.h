// RequestSequence: numbers the requests of one kind a screen sends, so that only the answer to the
// latest one applies and an overtaken answer never fills in stale values. Main queue only.
#pragma once

#include <cstdint>

namespace korvanta {

class RequestSequence {
  public:
    // The number of a new request, which overtakes every earlier one.
    uint64_t next() { return ++latest_; }
    bool isLatest(uint64_t number) const { return number == latest_; }

  private:
    uint64_t latest_ = 0;
};

}  // namespace korvanta

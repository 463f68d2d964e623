// OfferBanner: the offer banner in the checkout screen's header as the offers flow draws it. The
// banner's views are the checkout screen's outlets; the flow only says what the banner shows.
//
// Threading: main queue only. Ownership: the checkout's flow context hands it out and outlives the
// flows that draw it.
#pragma once

#include <string>

namespace korvanta {

class OfferBanner {
  public:
    // What the banner's end shows.
    enum class End {
        removable,  // an "xmark" and the remove button: an applied offer or coupon
        inviting,   // a chevron and the select button: offers to choose from
        fixed,      // no icon and no button: the host's own offer, which cannot change
    };

    virtual void setBannerHidden(bool hidden) = 0;
    virtual void setBannerText(const std::string& text) = 0;
    virtual void setBannerEnd(End end) = 0;

  protected:
    virtual ~OfferBanner() = default;
};

}  // namespace korvanta

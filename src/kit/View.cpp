// View tree bookkeeping.
#include "kit/View.h"

#include <algorithm>

namespace korvanta::kit {

void View::addSubview(const std::shared_ptr<View>& view) { insertSubview(view, subviews_.size()); }

void View::insertSubview(const std::shared_ptr<View>& view, size_t index) {
    if (!view || view.get() == this) return;
    // Re-adding a subview moves it (to the front when appended), as a view has one superview.
    auto keep = view;
    keep->removeFromSuperview();
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), keep);
    keep->superview_ = weak_from_this();
    keep->didMoveToSuperview();
}

void View::removeFromSuperview() {
    auto parent = superview_.lock();
    if (!parent) return;
    auto keep = shared_from_this();
    std::erase_if(parent->subviews_, [this](const auto& v) { return v.get() == this; });
    superview_.reset();
    didMoveToSuperview();
}

bool View::isDescendant(const View& ancestor) const {
    for (auto v = superview(); v; v = v->superview())
        if (v.get() == &ancestor) return true;
    return false;
}

std::shared_ptr<View> View::viewWithTag(int tag) {
    if (tag_ == tag) return shared_from_this();
    for (auto& s : subviews_)
        if (auto found = s->viewWithTag(tag)) return found;
    return nullptr;
}

std::shared_ptr<View> View::viewWithIdentifier(const std::string& id) {
    if (identifier_ == id) return shared_from_this();
    for (auto& s : subviews_)
        if (auto found = s->viewWithIdentifier(id)) return found;
    return nullptr;
}

}  // namespace korvanta::kit

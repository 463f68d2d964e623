// CollectionViewCell: content view and selection.
#include "kit/CollectionViewCell.h"

namespace korvanta::kit {

namespace {

// Gives each cell a content view and describes the cell's index path and selection. The content
// view is created with the cell but attached later, by contentView() or layoutSubviews(),
// whichever comes first.
class CellContentView final : public View {
  public:
    std::string kindName() const override { return "ContentView"; }
    bool appearsInSnapshot() const override { return false; }
};

}  // namespace

CollectionViewCell::CollectionViewCell()
    : View(Rect(0, 0, 50, 50)), contentView_(std::make_shared<CellContentView>()) {
    contentView_->setFrame(bounds());
}

// No shared_ptr owns the cell during construction, so attaching waits until one does. Index 0 puts
// the content view before subviews added earlier.
void CollectionViewCell::attachContentView() {
    if (contentView_->superview().get() != this && !weak_from_this().expired())
        insertSubview(contentView_, 0);
}

const std::shared_ptr<View>& CollectionViewCell::contentView() {
    attachContentView();
    return contentView_;
}

void CollectionViewCell::layoutSubviews() {
    attachContentView();
    contentView_->setFrame(bounds());
    View::layoutSubviews();
}

void CollectionViewCell::describeAttributes(std::vector<std::string>& out) const {
    if (indexPath_)
        out.push_back("[" + std::to_string(indexPath_->section) + "," + std::to_string(indexPath_->row) +
                      "]");
    View::describeAttributes(out);
    if (selected_) out.push_back("selected");
}

}  // namespace korvanta::kit

// TableViewCell: content view, lazy text label, selection.
#include "kit/TableViewCell.h"

#include <algorithm>

namespace korvanta::kit {

namespace {

// A container that snapshots leave out: its subviews are listed as the cell's own.
class CellContentView final : public View {
  public:
    std::string kindName() const override { return "ContentView"; }
    bool appearsInSnapshot() const override { return false; }
};

}  // namespace

// The content view is sized here but not attached: weak_from_this() is still expired during
// construction, so attachContentView() would do nothing.
TableViewCell::TableViewCell()
    : View(Rect(0, 0, 320, 44)), contentView_(std::make_shared<CellContentView>()) {
    contentView_->setFrame(bounds());
    contentView_->setAutoresizingMask(flexibleWidth | flexibleHeight);
}

// May be called repeatedly, as it acts only when the content view is not yet under this cell.
// Index 0 puts it before the cell's other subviews, such as the accessory.
void TableViewCell::attachContentView() {
    if (contentView_->superview().get() != this && !weak_from_this().expired())
        insertSubview(contentView_, 0);
}

const std::shared_ptr<View>& TableViewCell::contentView() {
    attachContentView();
    return contentView_;
}

std::shared_ptr<Label> TableViewCell::textLabel() {
    if (!textLabel_) {
        attachContentView();
        // A margin of 15 on each side: a cell 320 wide gives a label of 290.
        textLabel_ = std::make_shared<Label>(Rect(15, 0, frame().width() - 30, frame().height()));
        contentView_->addSubview(textLabel_);
    }
    return textLabel_;
}

// The old view is detached before its pointer is replaced; null just removes it.
void TableViewCell::setAccessoryView(std::shared_ptr<View> view) {
    if (accessoryView_) accessoryView_->removeFromSuperview();
    accessoryView_ = std::move(view);
    if (accessoryView_) addSubview(accessoryView_);
}

void TableViewCell::layoutSubviews() {
    // Covers a cell whose contentView() was never asked for.
    attachContentView();
    Rect b = bounds();
    contentView_->setFrame(b);
    // The clamp matters for cells narrower than 30: a width of 20 would otherwise give -10.
    if (textLabel_) textLabel_->setFrame(Rect(15, 0, std::max(0.0, b.width() - 30), b.height()));
    View::layoutSubviews();
}

void TableViewCell::setSelected(bool selected, bool /*animated*/) { selected_ = selected; }
void TableViewCell::setHighlighted(bool highlighted, bool /*animated*/) { highlighted_ = highlighted; }

// The order of the output is fixed: index path such as "[0,2]", the view's own attributes,
// accessory, then selection.
void TableViewCell::describeAttributes(std::vector<std::string>& out) const {
    if (indexPath_)
        out.push_back("[" + std::to_string(indexPath_->section) + "," + std::to_string(indexPath_->row) +
                      "]");
    View::describeAttributes(out);
    switch (accessoryType_) {
        case AccessoryType::disclosureIndicator:
            out.push_back("disclosure");
            break;
        case AccessoryType::checkmark:
            out.push_back("checkmark");
            break;
        case AccessoryType::detailButton:
            out.push_back("detail-button");
            break;
        case AccessoryType::none:
            break;
    }
    if (selected_) out.push_back("selected");
}

}  // namespace korvanta::kit

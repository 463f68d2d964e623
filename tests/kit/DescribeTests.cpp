// Snapshots: one line per shown view, with texts, identifiers and state that differs from the default.
#include <gtest/gtest.h>

#include <memory>

#include "kit/ActivityIndicator.h"
#include "kit/Button.h"
#include "kit/Describe.h"
#include "kit/ImageView.h"
#include "kit/Label.h"
#include "kit/StackView.h"
#include "kit/Switch.h"
#include "kit/TableView.h"
#include "kit/TextField.h"

using namespace korvanta::kit;

namespace {

// Views join their parent in the order of these calls, and the snapshot lists them in that same
// order, so moving a call moves its line in the expected text.
template <typename T>
std::shared_ptr<T> add(const std::shared_ptr<View>& parent, const std::string& id) {
    auto v = std::make_shared<T>();
    v->setIdentifier(id);
    parent->addSubview(v);
    return v;
}

// Cells are dequeued by identifier and used without a null check, so "LanguageCell" has to be
// registered before the table reloads. Row 1 alone gets an accessory, which puts "checkmark" on
// its line and nothing on row 0's.
class TwoLanguages : public TableViewDataSource {
  public:
    int numberOfRowsInSection(TableView&, int) override { return 2; }
    std::shared_ptr<TableViewCell> cellForRowAt(TableView& table, IndexPath ip) override {
        auto cell = table.dequeueReusableCell("LanguageCell");
        cell->textLabel()->setText(ip.row == 0 ? "English" : "हिंदी");
        if (ip.row == 1) cell->setAccessoryType(TableViewCell::AccessoryType::checkmark);
        return cell;
    }
};

TEST(DescribeTest, SmallScreenGivesItsExactSnapshot) {
    auto root = std::make_shared<View>(Rect(0, 0, 390, 844));
    root->setIdentifier("checkout");
    // The line break and the quotes come out escaped, so a text of several lines still takes a
    // single snapshot line.
    add<Label>(root, "titleLbl")->setText("Pay ₹ 100\n\"now\"");
    auto pay = add<Button>(root, "payBtn");
    pay->setTitle("PAY NOW");
    pay->setEnabled(false);
    pay->setAlpha(0.3);
    auto cvv = add<TextField>(root, "cvvTF");
    cvv->setSecureTextEntry(true);
    add<TextField>(root, "nameTF")->setPlaceholder("Name on card");
    add<Switch>(root, "siSwitch")->setOn(true);
    add<ImageView>(root, "closeImg")
        ->setImage(Image::systemNamed("xmark").withRenderingMode(RenderingMode::alwaysTemplate));
    // A hidden view drops out with its whole subtree: neither this holder nor the label inside it
    // appears in the expected text.
    auto hidden = add<View>(root, "hiddenHolder");
    hidden->setHidden(true);
    add<Label>(hidden, "inHidden")->setText("never shown");
    // Zero alpha leaves a view out just as hiding does, while the button's 0.3 is shown and
    // printed.
    add<Label>(root, "faded")->setAlpha(0);
    auto stack = add<StackView>(root, "rows");
    stack->setAxis(LayoutAxis::vertical);
    // Built without the helper, so it has no identifier: its line carries the tag and no "#" part.
    auto a = std::make_shared<Label>();
    a->setText("A");
    a->setTag(7);
    stack->addArrangedSubview(a);
    auto table = add<TableView>(root, "languages");
    auto languages = std::make_shared<TwoLanguages>();
    table->registerCellClass<TableViewCell>("LanguageCell");
    table->setDataSource(languages);
    table->reloadData();
    table->markRowSelected(IndexPath{0, 0});
    add<ActivityIndicator>(root, "spinner")->startAnimating();
    // Typing also makes the field first responder, which its line reports. The three digits appear
    // as three bullets because the entry is secure.
    ASSERT_TRUE(cvv->type("123") == 3);

    // Each level of nesting indents by two spaces, so a cell's label sits at six: table, cell,
    // label.
    const char* expected =
        "View #checkout\n"
        "  Label #titleLbl \"Pay ₹ 100\\n\\\"now\\\"\"\n"
        "  Button #payBtn \"PAY NOW\" alpha=0.3 disabled\n"
        "  TextField #cvvTF \"•••\" secure first-responder\n"
        "  TextField #nameTF \"\" placeholder=\"Name on card\"\n"
        "  Switch #siSwitch on\n"
        "  ImageView #closeImg image=xmark template\n"
        "  StackView #rows vertical\n"
        "    Label tag=7 \"A\"\n"
        "  TableView #languages\n"
        "    TableViewCell [0,0] selected\n"
        "      Label \"English\"\n"
        "    TableViewCell [0,1] checkmark\n"
        "      Label \"हिंदी\"\n"
        "  ActivityIndicator #spinner animating\n";
    EXPECT_EQ(describe(root), expected);
    // A second description must match the first, so describing may not alter what it reports.
    EXPECT_EQ(describe(root), describe(root));
    // Typing left the card field as first responder; editing ends here so that state does not
    // outlast the test.
    root->endEditing(true);
}

}  // namespace

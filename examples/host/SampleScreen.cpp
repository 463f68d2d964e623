// SampleScreen: the amount form and its confirmation alert.
#include "SampleScreen.h"

#include "kit/AlertController.h"

namespace korvanta::host {

using namespace korvanta::kit;

namespace {

// Lets through only edits whose new characters are ASCII digits (deletions always pass).
class DigitsOnly final : public TextFieldDelegate {
  public:
    // The edit is judged as a whole: pasting "12a" is refused outright, not cut down to "12".
    // Digits of other scripts fail too, as their UTF-8 bytes lie outside '0' to '9'.
    bool textFieldShouldChangeCharacters(TextField&, TextRange, const std::string& replacement) override {
        for (char c : replacement)
            if (c < '0' || c > '9') return false;
        return true;
    }
};

}  // namespace

void SampleScreen::viewDidLoad() {
    auto root = view();
    root->setBackgroundColor(Color::white());
    // Read once, so the frames below are fixed at the width the view has now: a width of 390 gives
    // controls 358 wide with a margin of 16 on each side.
    double width = root->bounds().width();

    auto heading = std::make_shared<Label>(Rect(16, 60, width - 32, 30));
    heading->setIdentifier("heading");
    heading->setText("Korvanta sample checkout");
    heading->setFont(Font::system(20, FontWeight::semibold));
    root->addSubview(heading);

    auto field = std::make_shared<TextField>(Rect(16, 110, width - 32, 44));
    field->setIdentifier("amount");
    field->setPlaceholder("Amount");
    field->setKeyboardType(KeyboardType::numberPad);
    // Held by the screen as well, so the delegate lives as long as the screen whatever kind of
    // reference the field keeps.
    digitsOnly_ = std::make_shared<DigitsOnly>();
    field->setDelegate(digitsOnly_);
    root->addSubview(field);
    amountField_ = field;

    auto pay = std::make_shared<Button>(Rect(16, 170, width - 32, 48));
    pay->setIdentifier("pay");
    pay->setTitle("Pay");
    // The button belongs to this screen's own view, so capturing a shared pointer would let the
    // screen keep itself alive. shared_from_this() also requires that a shared_ptr already owns
    // the screen.
    std::weak_ptr<SampleScreen> weakSelf = std::static_pointer_cast<SampleScreen>(shared_from_this());
    pay->addAction(ControlEvent::touchUpInside, [weakSelf] {
        if (auto self = weakSelf.lock()) self->payTapped();
    });
    root->addSubview(pay);

    auto status = std::make_shared<Label>(Rect(16, 234, width - 32, 30));
    status->setIdentifier("status");
    root->addSubview(status);
    statusLabel_ = status;
}

void SampleScreen::payTapped() {
    auto field = amountField();
    // A field that no longer exists counts as an empty amount and leads to the same alert.
    std::string amount = field ? field->text() : "";
    if (field) field->resignFirstResponder();
    if (amount.empty()) {
        auto alert = std::make_shared<AlertController>("", "Please enter an amount.");
        alert->addAction({"OKAY", AlertActionStyle::defaultStyle, nullptr});
        present(alert, false);
        return;
    }
    auto alert = std::make_shared<AlertController>("Confirm payment", "Pay \u20B9 " + amount + "?");
    std::weak_ptr<SampleScreen> weakSelf = std::static_pointer_cast<SampleScreen>(shared_from_this());
    // The amount is captured by value, so the status shows the sum that was confirmed, whatever
    // the field holds by then.
    alert->addAction({"Pay", AlertActionStyle::defaultStyle, [weakSelf, amount] {
                          if (auto self = weakSelf.lock())
                              if (auto status = self->statusLabel()) status->setText("Paid \u20B9 " + amount);
                      }});
    alert->addAction({"Cancel", AlertActionStyle::cancel, nullptr});
    present(alert, false);
}

}  // namespace korvanta::host

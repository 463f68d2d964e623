// One card-number keystroke on the card form: the 16th digit typed into a field holding fifteen,
// through the field's rules (digits only, grouping in fours, the Luhn and length checks), plus the
// brand classification of the digits while typing and as a full number. Held against a bare copy of
// the field's text. The counters give the medians in microseconds and their ratio.
#include "BenchSupport.h"
#include "korvanta/Card/CardViewController.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/CardRules.h"

namespace korvanta::bench {
namespace {

// Answers nothing: the keystroke is timed without any request behind it.
class SilentOwner : public CardViewControllerDelegate {
  public:
    void validateCard(const std::string&, std::function<void(const ValidateCardModel&)>) override {}
    void getEmiPlans(const kit::SensitiveString&,
                     std::function<void(bool, const std::optional<EMIOptionCardNamePOJO>&)>) override {}
    void getChargeToCustomer(const kit::SensitiveString&, const std::string&, const std::string&,
                             const std::string&, const std::string&, const std::string&, bool) override {}
    std::string selectedPaymentOption() const override { return {}; }
    StandingInstruction standingInstruction() const override { return {}; }
    void showAlert(const std::string&, const std::optional<std::string>&, const std::string&) override {}
    void showCardScanner(std::function<void(const kit::SensitiveString&, const std::string&)>) override {}
    void showEMIPlans(const std::optional<EMIOptionCardNamePOJO>&, bool,
                      const std::optional<std::string>&) override {}
    void showSavedCardsFromCardEntry() override {}
};

template <typename F>
double timed(F&& f) {
    const auto start = Clock::now();
    f();
    return secondsSince(start);
}

void BM_CardNumberKeystroke(benchmark::State& state) {
    kit::useManualClock();
    resetModuleState();
    auto window = std::make_shared<kit::Window>();
    auto owner = std::make_shared<SilentOwner>();
    auto screen = std::make_shared<CardViewController>();
    screen->delegate = owner;
    window->addSubview(screen->view());
    window->makeKeyAndVisible();
    auto field = screen->cardNumberTF.lock();
    field->becomeFirstResponder();
    const std::string fifteen = "4111 1111 1111 111";

    std::vector<double> keystroke, bare;
    for (auto _ : state) {
        field->setText(fifteen);
        keystroke.push_back(timed([&] {
            field->type("1");
            const std::string digits = QuivoLuhn::digitsOnly(field->text());
            auto typing = QuivoLuhn::cardStateForPrefix(digits);
            auto full = QuivoLuhn::cardStateForFullNumber(digits);
            benchmark::DoNotOptimize(typing);
            benchmark::DoNotOptimize(full);
        }));
        bare.push_back(timed([&] {
            std::string copy = field->text();
            benchmark::DoNotOptimize(copy);
        }));
        // The focus move the keystroke queued runs outside the timing.
        kit::MainQueue::shared().runUntilIdle();
        state.SetIterationTime(keystroke.back());
    }
    if (!screen->isValidCardNumber) state.SkipWithError("the keystroke did not complete a valid number");
    reportAgainstFloor(state, keystroke, bare, 1e6, "us");
}

BENCHMARK(BM_CardNumberKeystroke)
    ->UseManualTime()
    ->Iterations(iterations(2000))
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvanta::bench

BENCHMARK_MAIN();

// CardScannerController: permission, capture set-up, recognition on "videoQueue" and the one report.
#include "korvanta/Card/CardScannerController.h"

#include <cstdio>
#include <cstdlib>

#include "kit/Font.h"
#include "kit/NoDestructor.h"
#include "korvanta/Toolkit/CardRules.h"
#include "korvanta/Toolkit/ThemeManager.h"
#include "korvanta/Toolkit/ViewStyling.h"

namespace korvanta {

namespace {

// The patterns passed in are literals of this file, so one that fails to compile is a programming
// mistake. It ends the process at the pattern's first use and names the pattern on stderr.
kit::Regex compiled(const char* pattern) {
    auto regex = kit::Regex::compile(pattern);
    if (!regex) {
        std::fprintf(stderr, "CardScannerController: bad built-in pattern %s\n", pattern);
        std::abort();
    }
    return std::move(*regex);
}

// Starting and stopping a capture wait for the device, so the main queue never does it.
kit::SerialQueue& userInitiatedQueue() {
    // One queue serves every scanner in the process. It is serial, so a stop queued after a start
    // runs after it, which stopSession() relies on.
    static kit::NoDestructor<kit::SerialQueue> queue("card-scanner.session");
    return *queue;
}

}  // namespace

const kit::Regex& CardScannerController::cardNumberCandidateRegex() {
    static const kit::NoDestructor<kit::Regex> regex(compiled(R"(\b(?:\d[ -]?){12,19}\b)"));
    return *regex;
}

const kit::Regex& CardScannerController::expiryRegex() {
    static const kit::NoDestructor<kit::Regex> regex(compiled(R"((0[1-9]|1[0-2])\/[0-9]{2})"));
    return *regex;
}

// Each prefix is tied to its own lengths, and the anchors make the whole digit run count. A run
// starting with 4 has 13 digits, or 16 or 19 through the two optional groups of three; one
// starting with 34 or 37 has 15. The input must be bare digits: a blank or hyphen left in makes
// every alternative fail.
const kit::Regex& CardScannerController::cardNumberPattern() {
    static const kit::NoDestructor<kit::Regex> regex(compiled(
        R"(^(?:4\d{12}(\d{3})?(\d{3})?|5[1-5]\d{14}|2(2[2-9]\d{2}|[3-6]\d{3}|7([01]\d{2}|20))\d{12}|3[47]\d{13}|)"
        R"(3(0[0-5]\d{11}|[68]\d{12})|35(2[89]|[3-8]\d)\d{12}|6011\d{12}|65\d{14}|64[4-9]\d{13}|)"
        R"(622(12[6-9]|1[3-9]\d|[2-8]\d{2}|9([01]\d|2[0-5]))\d{10}|508\d{13}|60\d{14}|8[12]\d{14})$)"));
    return *regex;
}

CardScannerController::CardScannerController()
    : session(std::make_shared<kit::CaptureSession>()),
      videoOutput(std::make_shared<kit::CaptureVideoDataOutput>()),
      closeBtn(std::make_shared<kit::Button>()),
      videoQueue_(std::make_shared<kit::SerialQueue>("videoQueue")),
      recognizer_(kit::TextRecognizer::Options{.usesLanguageCorrection = false}) {
    closeBtn->setIdentifier("closeBtn");
}

CardScannerController::~CardScannerController() {
    videoOutput->setSampleBufferDelegate(nullptr, nullptr);
    session->stopRunning();
}

// The scanner must already be held by a shared_ptr, so this cannot be called from the constructor.
// That is why the frame and button callbacks are set in setupCamera().
std::weak_ptr<CardScannerController> CardScannerController::weakSelf() {
    return std::static_pointer_cast<CardScannerController>(shared_from_this());
}

void CardScannerController::viewDidLoad() {
    view()->setBackgroundColor(kit::Color::lightGray().withAlphaComponent(0.6));
    checkCameraPermission();
}

void CardScannerController::checkCameraPermission() {
    switch (kit::Camera::authorizationStatus()) {
        case kit::CameraAuthorization::notDetermined: {
            auto weak = weakSelf();
            kit::Camera::requestAccess([weak](bool granted) {
                kit::onMain([weak, granted] {
                    auto self = weak.lock();
                    if (!self) return;
                    if (granted)
                        self->setupCamera();
                    else
                        self->finish(self->onPermissionDenied);
                });
            });
            break;
        }
        case kit::CameraAuthorization::authorized:
            setupCamera();
            break;
        case kit::CameraAuthorization::denied:
        case kit::CameraAuthorization::restricted:
            // This branch can run inside viewDidLoad(). Queuing the report keeps the closure and
            // the dismissal out of the loading of the view.
            queueReport([](CardScannerController& self) { self.finish(self.onPermissionDenied); });
            break;
    }
}

void CardScannerController::setupCamera() {
    session->setSessionPreset(kit::CaptureSession::presetHigh);
    auto input = kit::CaptureDeviceInput::make(kit::CaptureDevice::defaultVideoDevice());
    if (!input) {
        // Without an input there is no preview and no close button to tap, so the scanner reports
        // itself closed; otherwise the customer would be left on an empty screen.
        queueReport([](CardScannerController& self) { self.finish(self.onCloseButton); });
        return;
    }
    if (session->canAddInput(*input)) session->addInput(*input);
    if (session->canAddOutput(videoOutput)) session->addOutput(videoOutput);
    auto weak = weakSelf();
    // The scanner owns the output, so a strong capture here would form a cycle and neither would
    // be freed. The lock holds the scanner for the length of one frame.
    videoOutput->setSampleBufferDelegate(
        [weak](const kit::VideoFrame& frame) {
            auto self = weak.lock();
            if (!self) return;
            self->captureOutput(frame);
            // The last hold on the scanner is let go on the main queue, where its views live.
            kit::onMain([keep = std::move(self)] {});
        },
        videoQueue_);

    auto root = view();
    const auto brand = ThemeManager::shared().appColor();
    previewLayer_ = std::make_shared<kit::CaptureVideoPreviewView>(session);
    previewLayer_->setIdentifier("previewLayer");
    // The width leaves 20 points on either side: a root 375 wide gives a preview 335 wide. It
    // reaches down to 80 + 250 = 330, so the close button, whose top is at 350, stands 20 below
    // it. The frame is computed once, from the root's width at this moment.
    previewLayer_->setFrame(kit::Rect(20, 80, root->frame().width() - 40, 250));
    previewLayer_->setVideoGravity(kit::CaptureVideoPreviewView::VideoGravity::resizeAspectFill);
    previewLayer_->setBorderWidth(2);
    previewLayer_->setBorderColor(brand);
    previewLayer_->setCornerRadius(10);
    root->addSubview(previewLayer_);

    closeBtn->setTitle("\u2715", kit::ControlState::normal);
    closeBtn->setTitleColor(ThemeManager::shared().fontColor(), kit::ControlState::normal);
    closeBtn->setFont(kit::Font::system(20, kit::FontWeight::bold));
    closeBtn->setBackgroundColor(brand);
    // Half of the 50 by 50 size set below, which makes the button a circle.
    setCornerRadiusV(*closeBtn, 25);
    closeBtn->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(closeBtn);
    kit::LayoutConstraint::activate({
        closeBtn->centerXAnchor().constraintEqualTo(root->centerXAnchor()),
        closeBtn->widthAnchor().constraintEqualToConstant(50),
        closeBtn->heightAnchor().constraintEqualToConstant(50),
        closeBtn->topAnchor().constraintEqualTo(root->topAnchor(), 350),
    });
    closeBtn->addAction(kit::ControlEvent::touchUpInside, [weak] {
        if (auto self = weak.lock()) self->didSelectCloseBtn();
    });

    // The block holds the session itself, not the scanner, so a start still waiting does not
    // extend the scanner's life.
    userInitiatedQueue().async([session = session] { session->startRunning(); });
}

void CardScannerController::captureOutput(const kit::VideoFrame& frame) { recognizeText(frame); }

void CardScannerController::recognizeText(const kit::VideoFrame& frame) {
    if (!frame.hasImageBuffer()) return;
    auto results = recognizer_.perform(frame);
    // A failed recognition is no reading; the next frame is tried.
    if (!results) return;
    handleRecognitionResults(*results);
}

// Pieces are joined by a single blank because the candidate pattern allows just one separator
// after a digit. A number read as "4111 1111" and "1111 1111" thus becomes one candidate of 16
// digits.
void CardScannerController::handleRecognitionResults(
    const std::vector<kit::RecognizedTextObservation>& results) {
    std::string text;
    for (const auto& observation : results) {
        if (!text.empty()) text += ' ';
        text += observation.topCandidate;
    }
    extractCardDetails(text);
}

void CardScannerController::extractCardDetails(const std::string& text) {
    for (const auto& match : cardNumberCandidateRegex().allMatches(text)) {
        kit::SensitiveString digits;
        std::string collected;
        for (char c : match.text)
            if (c >= '0' && c <= '9') collected += c;
        digits.assign(collected);
        std::fill(collected.begin(), collected.end(), '\0');
        // Both tests must pass, else the next candidate is tried. For 4111111111111111, doubling
        // every second digit from the right gives 8 + 7 × 2 = 22, the other eight add 8, and 30
        // divides by 10; the pattern then takes it as a 4 with 16 digits.
        if (!QuivoLuhn::passesLuhn(digits.reveal()) || !cardNumberPattern().matches(digits.reveal()))
            continue;

        auto dates = expiryRegex().allMatches(text);
        // With two or more dates the second in text order is taken: "01/24 12/28" yields "12/28".
        // A card without a date is still reported, with an empty expiry.
        std::string expiry = dates.size() >= 2 ? dates[1].text : dates.size() == 1 ? dates[0].text : "";
        queueReport([digits = std::move(digits), expiry](CardScannerController& self) {
            self.finishWithCard(digits, expiry);
        });
        return;
    }
}

void CardScannerController::queueReport(std::function<void(CardScannerController&)> report) {
    kit::onMain([weak = weakSelf(), report = std::move(report)] {
        // The locked pointer keeps the scanner alive through the whole report, even if the closure
        // makes the presenter let go of it.
        if (auto self = weak.lock()) report(*self);
    });
}

void CardScannerController::finishWithCard(const kit::SensitiveString& number, const std::string& expiry) {
    // The flag is read and written on the main queue alone, so it needs no lock. Several frames
    // may each have queued a card before the session stops; the first one wins.
    if (reported_) return;
    reported_ = true;
    stopSession();
    if (onCardDetected) onCardDetected(number, expiry);
    dismissSelf();
}

void CardScannerController::finish(const std::function<void()>& calling) {
    if (reported_) return;
    // Set before the closure runs, so a closure that leads back here cannot report twice.
    reported_ = true;
    stopSession();
    if (calling) calling();
    dismissSelf();
}

void CardScannerController::stopSession() {
    session->stopRunning();
    // A start still waiting on its queue would run the capture again after the report.
    userInitiatedQueue().async([session = session] { session->stopRunning(); });
}

void CardScannerController::didSelectCloseBtn() {
    // A tap takes its turn behind reports already queued, so a card found just before it is still
    // the one passed on.
    queueReport([](CardScannerController& self) { self.finish(self.onCloseButton); });
}

void CardScannerController::dismissSelf() {
    // The presenter may have taken the scanner away already in the closure.
    if (presentingViewController() && !isBeingDismissed()) dismiss(true);
}

// Covers a scanner taken away without any report. It stops the capture but calls no closure, and
// repeats the stop harmlessly after a report.
void CardScannerController::viewWillDisappear(bool animated) {
    kit::ViewController::viewWillDisappear(animated);
    userInitiatedQueue().async([session = session] { session->stopRunning(); });
}

}  // namespace korvanta

// CardScannerController: reads a card number and an expiry date from the camera's frames, so that
// the card entry screen can fill its fields.
//
// Threading: frames are recognised on the scanner's serial queue "videoQueue"; the permission answer,
// every report, every closure and everything that touches views run on the main queue. Each report
// first stops the session, then calls its closure (skipped when not set), then dismisses the scanner
// (animated). Only the first report is passed on: a frame already being recognised when a card was
// found, or a close tapped meanwhile, reports nothing more.
//
// Ownership: the presenter owns the scanner; the scanner owns its session, output and close button.
// Work queued for later (the permission answer, recognised text, reports) holds the scanner weakly
// and is dropped once it is gone. The closures should capture their owner weakly.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/Button.h"
#include "kit/Camera.h"
#include "kit/Dispatch.h"
#include "kit/Regex.h"
#include "kit/SensitiveString.h"
#include "kit/TextRecognizer.h"
#include "kit/ViewController.h"

namespace korvanta {

class CardScannerController : public kit::ViewController {
  public:
    // The card's digits and its expiry ("MM/YY", or empty when none was read).
    using CardDetected = std::function<void(const kit::SensitiveString& number, const std::string& expiry)>;

    CardScannerController();
    ~CardScannerController() override;

    // Made at creation.
    const std::shared_ptr<kit::CaptureSession> session;
    const std::shared_ptr<kit::CaptureVideoDataOutput> videoOutput;
    const std::shared_ptr<kit::Button> closeBtn;

    CardDetected onCardDetected;
    // The customer closed the scanner, or no camera input could be made.
    std::function<void()> onCloseButton;
    // Camera access is denied or restricted, or was refused when asked.
    std::function<void()> onPermissionDenied;

    // Digit runs of 12 to 19 digits, each digit optionally followed by one blank or hyphen.
    static const kit::Regex& cardNumberCandidateRegex();
    // A month 01 to 12, a slash and two digits.
    static const kit::Regex& expiryRegex();
    // The card numbers the scanner accepts, by prefix and length, matched against a whole digit run.
    static const kit::Regex& cardNumberPattern();

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    virtual void checkCameraPermission();
    virtual void setupCamera();

    // The output's delegate: each frame, on "videoQueue".
    void captureOutput(const kit::VideoFrame& frame);
    void recognizeText(const kit::VideoFrame& frame);
    void handleRecognitionResults(const std::vector<kit::RecognizedTextObservation>& results);
    // Looks for the first candidate that passes the Luhn test and the pattern, and reports it with
    // the expiry found in the same text. Runs on any thread; the report is queued on the main queue.
    void extractCardDetails(const std::string& text);

    // Reports (main queue).
    void finishWithCard(const kit::SensitiveString& number, const std::string& expiry);
    void finish(const std::function<void()>& calling);
    void didSelectCloseBtn();

    // The preview of the session; made by setupCamera().
    std::shared_ptr<kit::CaptureVideoPreviewView> previewLayer() const { return previewLayer_; }

  private:
    std::weak_ptr<CardScannerController> weakSelf();
    // Queues `report` on the main queue for this scanner, if it still exists then.
    void queueReport(std::function<void(CardScannerController&)> report);
    void dismissSelf();
    void stopSession();

    const std::shared_ptr<kit::SerialQueue> videoQueue_;
    // Used on videoQueue only.
    kit::TextRecognizer recognizer_;
    std::shared_ptr<kit::CaptureVideoPreviewView> previewLayer_;
    // Set by the first report; later reports are dropped.
    bool reported_ = false;
};

}  // namespace korvanta

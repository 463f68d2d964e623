// TextRecognizer: the lines of text in a video frame, read by Tesseract with its English data.
//
// Threading: a recognizer is used by one thread at a time (the engine keeps per-page state); make one
// per queue that recognises. The engine is loaded on first use, which takes a moment.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kit/Camera.h"
#include "kit/Result.h"

namespace korvanta::kit {

// One line of text found in the frame: its best reading and the engine's confidence (0...1).
struct RecognizedTextObservation {
    std::string topCandidate;
    double confidence = 0;
};

class TextRecognizer {
  public:
    struct Options {
        // Off: the engine's word lists do not bend readings towards dictionary words (a card number
        // is no word).
        bool usesLanguageCorrection = true;
    };

    explicit TextRecognizer(Options options);
    TextRecognizer() : TextRecognizer(Options{}) {}
    ~TextRecognizer();
    TextRecognizer(const TextRecognizer&) = delete;
    TextRecognizer& operator=(const TextRecognizer&) = delete;

    // The lines of the frame, top to bottom, in reading order, without empty lines. Fails when the
    // engine or its English data cannot be loaded, the frame has no picture, or the process is
    // exiting (a recognition under way then gives up). The engine works on the calling thread alone.
    Result<std::vector<RecognizedTextObservation>> perform(const VideoFrame& frame);

    // For tests: called on the recognizing thread each time the engine asks whether to give up,
    // before it is answered, with what tells whether the process is ending; it may hold the
    // recognition there. Null: none.
    using CancelCheckObserver = void (*)(bool (*processEnding)());
    static void setCancelCheckObserverForTesting(CancelCheckObserver observer);

  private:
    struct Engine;
    Options options_;
    std::unique_ptr<Engine> engine_;
};

}  // namespace korvanta::kit

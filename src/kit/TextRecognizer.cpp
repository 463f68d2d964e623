// TextRecognizer: Tesseract's LSTM engine over a luminance frame, read back line by line.
#include "kit/TextRecognizer.h"

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

#include "kit/Strings.h"

namespace korvanta::kit {

struct TextRecognizer::Engine {
    tesseract::TessBaseAPI api;
    bool loaded = false;
    ~Engine() { api.End(); }
};

TextRecognizer::TextRecognizer(Options options) : options_(options) {}

TextRecognizer::~TextRecognizer() = default;

Result<std::vector<RecognizedTextObservation>> TextRecognizer::perform(const VideoFrame& frame) {
    if (!frame.hasImageBuffer() ||
        frame.luma.size() != static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height))
        return Error("the frame has no picture");
    if (!engine_) {
        engine_ = std::make_unique<Engine>();
        std::vector<std::string> names{"debug_file"};
        std::vector<std::string> values{"/dev/null"};
        if (!options_.usesLanguageCorrection) {
            // The dictionaries are read when the engine starts, so they are turned off there.
            for (const char* dawg :
                 {"load_system_dawg", "load_freq_dawg", "load_punc_dawg", "load_number_dawg"}) {
                names.emplace_back(dawg);
                values.emplace_back("0");
            }
        }
        // The data folder Debian's tesseract-ocr-eng fills is the library's built-in default.
        engine_->loaded = engine_->api.Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY, nullptr, 0, &names,
                                            &values, false) == 0;
    }
    if (!engine_->loaded) return Error("the text recognition engine or its English data could not be loaded");

    auto& api = engine_->api;
    api.SetPageSegMode(tesseract::PSM_AUTO);
    api.SetImage(frame.luma.data(), frame.width, frame.height, 1, frame.width);
    // Frames carry no resolution; a card filling a frame reads best at the engine's usual 300.
    api.SetSourceResolution(300);
    if (api.Recognize(nullptr) != 0) {
        api.Clear();
        return Error("text recognition failed");
    }
    std::vector<RecognizedTextObservation> lines;
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (it) {
        do {
            std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_TEXTLINE));
            if (!text) continue;
            auto line = trimmed(text.get());
            if (line.empty()) continue;
            lines.push_back({std::move(line), it->Confidence(tesseract::RIL_TEXTLINE) / 100.0});
        } while (it->Next(tesseract::RIL_TEXTLINE));
    }
    api.Clear();
    return lines;
}

}  // namespace korvanta::kit

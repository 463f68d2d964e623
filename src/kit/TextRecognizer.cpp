// TextRecognizer: Tesseract's LSTM engine over a luminance frame, read back line by line.
//
// The engine is opened with dlopen on the first recognition, through its C interface: mapped and
// set up at program start it costs every process that links the platform layer about 13 MB,
// though only the card scanner reads text.
//
// The engine's network layers ask OpenMP for teams of up to ten threads. Beside other busy processes
// those workers, spinning as they wait for each other, held a scan up for minutes; a recognition
// runs on its calling thread alone instead, bounded through the OpenMP runtime the engine loaded,
// without touching the process's environment.
#include "kit/TextRecognizer.h"

#include <tesseract/capi.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include "kit/LibraryOnFirstUse.h"
#include "kit/NoDestructor.h"
#include "kit/Strings.h"

namespace korvanta::kit {

namespace {

// The engine's entry points, found once per process; null when the library is missing.
struct TesseractLibrary {
    decltype(&TessBaseAPICreate) create = nullptr;
    decltype(&TessBaseAPIInit4) init = nullptr;
    decltype(&TessBaseAPISetPageSegMode) setPageSegMode = nullptr;
    decltype(&TessBaseAPISetImage) setImage = nullptr;
    decltype(&TessBaseAPISetSourceResolution) setSourceResolution = nullptr;
    decltype(&TessBaseAPIRecognize) recognize = nullptr;
    decltype(&TessBaseAPIGetIterator) iterator = nullptr;
    decltype(&TessResultIteratorGetUTF8Text) lineText = nullptr;
    decltype(&TessResultIteratorConfidence) confidence = nullptr;
    decltype(&TessResultIteratorNext) next = nullptr;
    decltype(&TessResultIteratorDelete) deleteIterator = nullptr;
    decltype(&TessDeleteText) deleteText = nullptr;
    decltype(&TessBaseAPIClear) clear = nullptr;
    decltype(&TessBaseAPIEnd) end = nullptr;
    decltype(&TessBaseAPIDelete) destroy = nullptr;
    decltype(&TessMonitorCreate) createMonitor = nullptr;
    decltype(&TessMonitorSetCancelFunc) setCancel = nullptr;
    decltype(&TessMonitorDelete) deleteMonitor = nullptr;
    // The OpenMP runtime's, when the engine was built with one.
    int (*maxActiveLevels)() = nullptr;
    void (*setMaxActiveLevels)(int) = nullptr;

    static const TesseractLibrary* shared() {
        static const TesseractLibrary* library = load();
        return library;
    }

    // True once the process is ending.
    static bool ending() { return gate().closing.load(std::memory_order_relaxed); }
    static std::atomic<TextRecognizer::CancelCheckObserver>& observer() {
        static std::atomic<TextRecognizer::CancelCheckObserver> o{nullptr};
        return o;
    }
    // The engine's cancel check, asked before each word it reads: a recognition under way gives up.
    static bool cancelled(void* /*unused*/, int /*words*/) {
        if (auto o = observer().load()) o(ending);
        return ending();
    }

    // Calls into the engine take a pass; at exit the gate closes, cancels the recognitions under way
    // and waits for the passes out, so that no thread is inside the engine when its library's
    // exit-time destructors run. The wait is bounded (2 s): an exit should not hang on a caller stuck
    // where the engine cannot cancel.
    class Pass {
      public:
        Pass() {
            Gate& g = gate();
            std::lock_guard lock(g.mutex);
            granted_ = !g.closed;
            if (granted_) ++g.inside;
        }
        ~Pass() {
            if (!granted_) return;
            Gate& g = gate();
            std::lock_guard lock(g.mutex);
            if (--g.inside == 0) g.left.notify_all();
        }
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
        explicit operator bool() const { return granted_; }

      private:
        bool granted_ = false;
    };

    // The engine's first start makes its dictionary cache, whose exit-time destructor comes after
    // the gate's: the gate is set to close again, before it.
    static void engineStarted() {
        static std::once_flag once;
        std::call_once(once, [] { std::atexit(closeGate); });
    }

  private:
    struct Gate {
        std::mutex mutex;
        std::condition_variable left;
        int inside = 0;
        bool closed = false;
        std::atomic<bool> closing{false};
    };
    static Gate& gate() {
        static NoDestructor<Gate> g;
        return *g;
    }
    static void closeGate() {
        Gate& g = gate();
        std::unique_lock lock(g.mutex);
        if (g.closed) return;
        g.closed = true;
        g.closing = true;
        g.left.wait_for(lock, std::chrono::seconds(2), [&] { return g.inside == 0; });
    }

    // Never closed: engines may live until exit.
    static const TesseractLibrary* load() {
        LibraryOnFirstUse library(KORVANTA_TESSERACT_LIBRARY);
        if (!library.opened()) return nullptr;
        // Registered after the library's own exit-time destructors, so it runs before them.
        std::atexit(closeGate);
        auto* l = new TesseractLibrary();
        auto bind = [&](auto& entry, const char* name) { library.bind(entry, name); };
        bind(l->create, "TessBaseAPICreate");
        bind(l->init, "TessBaseAPIInit4");
        bind(l->setPageSegMode, "TessBaseAPISetPageSegMode");
        bind(l->setImage, "TessBaseAPISetImage");
        bind(l->setSourceResolution, "TessBaseAPISetSourceResolution");
        bind(l->recognize, "TessBaseAPIRecognize");
        bind(l->iterator, "TessBaseAPIGetIterator");
        bind(l->lineText, "TessResultIteratorGetUTF8Text");
        bind(l->confidence, "TessResultIteratorConfidence");
        bind(l->next, "TessResultIteratorNext");
        bind(l->deleteIterator, "TessResultIteratorDelete");
        bind(l->deleteText, "TessDeleteText");
        bind(l->clear, "TessBaseAPIClear");
        bind(l->end, "TessBaseAPIEnd");
        bind(l->destroy, "TessBaseAPIDelete");
        bind(l->createMonitor, "TessMonitorCreate");
        bind(l->setCancel, "TessMonitorSetCancelFunc");
        bind(l->deleteMonitor, "TessMonitorDelete");
        library.bindOptional(l->maxActiveLevels, "omp_get_max_active_levels");
        library.bindOptional(l->setMaxActiveLevels, "omp_set_max_active_levels");
        if (library.complete()) return l;
        delete l;
        return nullptr;
    }
};

// While one exists, the engine's parallel regions run on the calling thread alone: none may be
// active (a setting of this thread's only, put back afterwards).
class SerialOpenMP {
  public:
    explicit SerialOpenMP(const TesseractLibrary& library) : library_(library) {
        if (!library_.maxActiveLevels || !library_.setMaxActiveLevels) return;
        levels_ = library_.maxActiveLevels();
        library_.setMaxActiveLevels(0);
    }
    ~SerialOpenMP() {
        if (levels_ >= 0) library_.setMaxActiveLevels(levels_);
    }
    SerialOpenMP(const SerialOpenMP&) = delete;
    SerialOpenMP& operator=(const SerialOpenMP&) = delete;

  private:
    const TesseractLibrary& library_;
    int levels_ = -1;
};

}  // namespace

struct TextRecognizer::Engine {
    const TesseractLibrary* library = TesseractLibrary::shared();
    TessBaseAPI* api = library ? library->create() : nullptr;
    ETEXT_DESC* monitor = api ? library->createMonitor() : nullptr;
    bool loaded = false;
    Engine() {
        if (monitor) library->setCancel(monitor, TesseractLibrary::cancelled);
    }
    ~Engine() {
        if (!api) return;
        // An engine let go during exit is left to the process's end.
        TesseractLibrary::Pass pass;
        if (!pass) return;
        if (monitor) library->deleteMonitor(monitor);
        library->end(api);
        library->destroy(api);
    }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
};

TextRecognizer::TextRecognizer(Options options) : options_(options) {}

TextRecognizer::~TextRecognizer() = default;

void TextRecognizer::setCancelCheckObserverForTesting(CancelCheckObserver observer) {
    TesseractLibrary::observer().store(observer);
}

Result<std::vector<RecognizedTextObservation>> TextRecognizer::perform(const VideoFrame& frame) {
    if (!frame.hasImageBuffer() ||
        frame.luma.size() != static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height))
        return Error("the frame has no picture");
    TesseractLibrary::Pass pass;
    if (!pass) return Error("the process is ending");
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
        std::vector<char*> nameArgs, valueArgs;
        for (size_t i = 0; i < names.size(); ++i) {
            nameArgs.push_back(names[i].data());
            valueArgs.push_back(values[i].data());
        }
        // The data folder Debian's tesseract-ocr-eng fills is the library's built-in default.
        if (engine_->api)
            engine_->loaded =
                engine_->library->init(engine_->api, nullptr, "eng", tesseract::OEM_LSTM_ONLY, nullptr, 0,
                                       nameArgs.data(), valueArgs.data(), nameArgs.size(), false) == 0;
        if (engine_->loaded) TesseractLibrary::engineStarted();
    }
    if (!engine_->loaded) return Error("the text recognition engine or its English data could not be loaded");

    const auto& tess = *engine_->library;
    TessBaseAPI* api = engine_->api;
    const SerialOpenMP serial(tess);
    tess.setPageSegMode(api, tesseract::PSM_AUTO);
    tess.setImage(api, frame.luma.data(), frame.width, frame.height, 1, frame.width);
    // Frames carry no resolution; a card filling a frame reads best at the engine's usual 300.
    tess.setSourceResolution(api, 300);
    const bool recognized = !TesseractLibrary::ending() && tess.recognize(api, engine_->monitor) == 0;
    if (TesseractLibrary::ending()) {
        tess.clear(api);
        return Error("cancelled as the process ends");
    }
    if (!recognized) {
        tess.clear(api);
        return Error("text recognition failed");
    }
    std::vector<RecognizedTextObservation> lines;
    if (TessResultIterator* it = tess.iterator(api)) {
        do {
            char* text = tess.lineText(it, tesseract::RIL_TEXTLINE);
            if (!text) continue;
            auto line = trimmed(text);
            tess.deleteText(text);
            if (line.empty()) continue;
            lines.push_back({std::move(line), tess.confidence(it, tesseract::RIL_TEXTLINE) / 100.0});
        } while (tess.next(it, tesseract::RIL_TEXTLINE));
        tess.deleteIterator(it);
    }
    tess.clear(api);
    return lines;
}

}  // namespace korvanta::kit

// WebPage: the Duktape heap of a page (its memory budget, its time-out hook), the native DOM
// functions the prelude builds the window from, and the script tasks that run on the page's fiber.
#include "kit/web/WebPage.h"

#include <duktape.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <random>

#include "kit/NoDestructor.h"
#include "kit/Strings.h"
#include "kit/web/WebFiber.h"
#include "kit/web/WebURL.h"

// Our addition to Duktape: a closure, in the calling thread's global environment, of the compiled
// function at `index`, which may have been loaded in another thread of the heap.
extern "C" void korvanta_duk_push_closure(duk_context* ctx, duk_idx_t index);

namespace korvanta::kit::web {

// Declared extern because a const at namespace scope would otherwise have internal linkage and
// need an initializer of its own here. It is the fallback source as well as the input of
// preludeBytecode().
extern const char* const pagePrelude;

namespace {

using Clock = std::chrono::steady_clock;

// The hidden key (a Duktape hidden symbol: unreachable from page scripts) that holds a wrapper's
// node serial. A serial, not a pointer: nothing a script does can make it point elsewhere.
constexpr const char* nodeKey =
    "\xFF"
    "node";
// What every refused allocation and every node over budget reports; the page tells them apart.
constexpr const char* outOfMemory = "alloc failed";
// What a node of a script's making costs against the memory budget, besides its text.
constexpr size_t nodeCost = 192;

// ---- Text between UTF-8 and Duktape's internal form (CESU-8: astral characters as surrogates) ----

std::string toEngineText(std::string_view utf8) {
    // Works one sequence at a time: ASCII is copied, other characters are decoded to a code point
    // and written again, and those above U+FFFF are split in two. A rejected lead byte advances
    // the input by one byte, so the bytes after it are tried again on their own and a good
    // character behind a broken one survives.
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += char(c);
            ++i;
            continue;
        }
        // Decode one sequence strictly; anything malformed becomes U+FFFD.
        int length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
        char32_t cp = 0;
        // The length is compared with what is left before any continuation byte is read, so a
        // sequence cut off by the end of the text is rejected without reading past it.
        bool ok = length > 0 && i + size_t(length) <= utf8.size();
        if (ok) {
            cp = length == 2 ? c & 0x1F : length == 3 ? c & 0x0F : c & 0x07;
            for (int k = 1; k < length; ++k) {
                const auto d = static_cast<unsigned char>(utf8[i + size_t(k)]);
                if ((d & 0xC0) != 0x80) {
                    ok = false;
                    break;
                }
                cp = (cp << 6) | (d & 0x3F);
            }
            // A three-byte form must need three bytes and must not be a surrogate; a four-byte
            // form must lie in 0x10000 to 0x10FFFF. E0 80 80, for example, decodes to 0, which is
            // below 0x800, and is rejected as overlong.
            if (ok && ((length == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
                       (length == 4 && (cp < 0x10000 || cp > 0x10FFFF))))
                ok = false;
        }
        if (!ok) {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            // The 20 bits above 0x10000 are halved into a high and a low surrogate. U+1F600 gives
            // v = 0xF600, so 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00, each written as
            // three bytes.
            const char32_t v = cp - 0x10000;
            appendUtf8(out, 0xD800 + (v >> 10));  // written as CESU-8 by the plain 3-byte form
            appendUtf8(out, 0xDC00 + (v & 0x3FF));
        } else {
            appendUtf8(out, cp);
        }
        i += size_t(length);
    }
    return out;
}

// The inverse of toEngineText(), but a script can build strings with lone surrogates, so pairs are
// joined here and a half without its partner becomes U+FFFD. The size is passed in because engine
// strings may contain zero bytes.
std::string fromEngineText(const char* data, size_t size) {
    std::string out;
    out.reserve(size);
    // Decodes the sequence at `at` into `cp` and returns its length, or 0 when the lead byte, a
    // continuation byte or the remaining size does not fit. It lets surrogates through, since the
    // loop below has to see both halves.
    auto decode = [&](size_t at, char32_t& cp) -> size_t {
        const auto c = static_cast<unsigned char>(data[at]);
        size_t length = c < 0x80                ? 1
                        : c >= 0xC0 && c < 0xE0 ? 2
                        : c >= 0xE0 && c < 0xF0 ? 3
                        : c >= 0xF0 && c < 0xF8 ? 4
                                                : 0;
        if (length == 0 || at + length > size) return 0;
        cp = length == 1 ? c : length == 2 ? c & 0x1F : length == 3 ? c & 0x0F : c & 0x07;
        for (size_t k = 1; k < length; ++k) {
            const auto d = static_cast<unsigned char>(data[at + k]);
            if ((d & 0xC0) != 0x80) return 0;
            cp = (cp << 6) | (d & 0x3F);
        }
        return length;
    };
    size_t i = 0;
    while (i < size) {
        char32_t cp = 0;
        const size_t length = decode(i, cp);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        i += length;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            char32_t low = 0;
            // The low half is looked at before it is consumed: if it does not complete the pair,
            // `i` stays in front of it and the next turn handles it as a character of its own.
            const size_t next = i < size ? decode(i, low) : 0;
            if (next && low >= 0xDC00 && low <= 0xDFFF) {
                // Ten bits come from each half: 0xD83D and 0xDE00 give 0x10000 + (0x3D << 10) +
                // 0x200 = 0x1F600.
                appendUtf8(out, 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00));
                i += next;
                continue;
            }
            cp = 0xFFFD;
        } else if ((cp >= 0xDC00 && cp <= 0xDFFF) || cp > 0x10FFFF) {
            cp = 0xFFFD;
        }
        appendUtf8(out, cp);
    }
    return out;
}

// Changes A to Z alone and ignores the locale, as HTML keywords such as method names and MIME
// types need; bytes of other characters pass through untouched.
std::string lowerASCII(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// Sits directly in front of each block handed to the engine, so that release() and reallocate()
// know the size to take off the totals. The alignment of 16 keeps the address after the header as
// well aligned as malloc's own result.
struct alignas(16) BlockHeader {
    size_t size;
    uint64_t spare;  // the spare environment the block was made for, 0 for any other
};

// Duktape calls this for errors outside any protected call and requires that the handler does not
// return, hence the abort.
void fatalError(void*, const char* message) {
    std::fprintf(stderr, "kit::web::Page: script engine failure: %s\n", message ? message : "");
    std::abort();
}

// The prelude compiled once, as Duktape bytecode: compiling it anew was most of a page's start.
// Empty when it does not compile (each page then compiles it and reports why).
const std::string& preludeBytecode() {
    // The lambda runs on the first call and later calls share its string. The function-local
    // static makes that first call thread-safe, and NoDestructor keeps the bytes usable during
    // program exit.
    static const NoDestructor<std::string> bytecode([] {
        std::string out;
        duk_context* c = duk_create_heap(nullptr, nullptr, nullptr, nullptr, &fatalError);
        if (!c) return out;
        duk_push_string(c, "prelude");
        // The compile call takes the file name pushed above from the stack. DUK_COMPILE_EVAL makes
        // the function return the value of its last expression, which runPrelude() relies on to
        // get the prelude's function.
        if (duk_pcompile_string_filename(c, DUK_COMPILE_EVAL, pagePrelude) == 0) {
            duk_dump_function(c);
            duk_size_t size = 0;
            const void* data = duk_get_buffer_data(c, -1, &size);
            // The bytes are copied out before duk_destroy_heap(), which frees the buffer that
            // `data` points into.
            if (data) out.assign(static_cast<const char*>(data), size);
        }
        duk_destroy_heap(c);
        return out;
    }());
    return *bytecode;
}

}  // namespace

// The engine's user data: the allocator callbacks, the time-out hook and Impl::of() all reach the
// current page through it. It must therefore stay at one address and outlive the engine heap. At
// most one page is resident at a time, and `page` is what isInUse() looks at.
struct ScriptHeap::State {
    duk_context* root = nullptr;  // the heap's first thread; pages run in threads of their own
    Page::Impl* page = nullptr;   // the page whose environment is in the heap, if any
    // Counts the sizes asked for, without the block headers. It includes spareBytes, so what the
    // resident page is charged is bytes - spareBytes.
    size_t bytes = 0;             // allocated by the heap, live or not yet collected
    // A global environment made ahead for the next page, its window built, that no page has run in
    // (kept reachable from the heap's stash). Its blocks carry `spareSerial` until a page takes it,
    // and are not charged to the page in the heap meanwhile.
    duk_context* spare = nullptr;
    // Set while makeSpare() runs; allocate() then stamps new blocks with spareSerial.
    bool makingSpare = false;
    // Starts at 1 because 0 in a block header means an ordinary block. Raising it by one turns all
    // blocks of the taken spare into ordinary ones at once, without visiting them.
    uint64_t spareSerial = 1;
    size_t spareBytes = 0;
    // A page left the heap and its cyclic garbage is not yet collected.
    bool collectionPending = false;
    // The stack the page in the heap runs its scripts on: mapping and unmapping one for each page
    // cost more than its scripts did.
    Fiber fiber;
};

// Everything about a page that belongs to its scripts. The main stack drives it: enqueue() adds a
// task, pump() runs it on the fiber, and finishTask() hands errors and requests to the host. The
// natives run on the fiber in between and leave their wishes in the pending fields, so the host is
// not asked to navigate while the engine is still on the stack.
struct Page::Impl {
    // A plain pointer back to the owner. Callbacks that may come later hold a weak_ptr to the page
    // and go through it, while methods that may call the host hold a shared_ptr for their
    // duration.
    Page* page = nullptr;
    PageHost* host = nullptr;
    PageSettings settings;
    std::shared_ptr<ScriptHeap> heap;
    duk_context* ctx = nullptr;  // the page's thread, with its own global environment

    // Budget.
    size_t domBytes = 0;
    // Set when the heap or the document refuses memory during a task. By itself it does not stop
    // the page: a script may catch the error, so errorAtTop() also looks at the message that
    // finally came out.
    bool memoryRefused = false;
    // True from the start of a task until finishTask(), including the time it waits for a panel.
    // Outside it no clock is checked, which lets the prelude run without a deadline.
    bool inTask = false;
    // Stays true until finishTask() once the deadline has passed, so a script that catches the
    // time-out error fails again at the next check.
    bool timedOut = false;
    // Set once by close() and not cleared: from then on a suspended script is being unwound, and
    // checks fail whatever the clock says.
    bool aborting = false;
    // A bound other than time was passed (too many panels): the task unwinds, then the page stops.
    bool stopping = false;
    // The bound that ends the page. Once it is set, errorAtTop() reports it for later errors too,
    // and finishTask() closes the page in place of going on.
    std::optional<ScriptError> boundError;
    Clock::time_point deadline;
    bool deadlineIsTotal = false;  // the page's total budget ends before the task's own
    Clock::duration spent{};       // by all the page's tasks, panel waits left out
    Clock::time_point enteredAt;
    // Small allocations since the clock was last read; reading it for each one would slow the
    // engine down.
    unsigned allocationsUnchecked = 0;
    // Counted over the page's whole life and not per task, so a timer that shows one panel each
    // time reaches the limit as well.
    size_t panelsShown = 0;

    // Tasks on the fiber.
    struct Task {
        // Run by Fiber::run(), which requires that no exception escapes; script errors are
        // therefore caught by the protected calls inside the body.
        std::function<void()> body;         // on the fiber
        std::function<void()> after;        // on the main stack, once the body has finished
        bool afterEvenWhenStopped = false;  // an evaluation still hears how its script ended
        bool timer = false;
    };
    Fiber* fiber = nullptr;  // the heap's; none without a heap, when no task ever runs
    std::deque<Task> tasks;
    // The running task's `after`. It is kept here and not in pump(), because a task that waits for
    // a panel outlives that call and is finished by resumeFromPanel().
    std::function<void()> currentAfter;
    bool currentAfterAlways = false;
    // Guards against re-entry: a callback that enqueues while pump() is running just adds to the
    // queue, and the loop already under way picks the task up.
    bool pumping = false;

    // A panel the running task waits for.
    std::optional<PanelRequest> panelRequest;
    // Filled by the host's callback and emptied by panel(). Empty after the fiber wakes means that
    // no answer came and the page is closing.
    std::optional<PanelAnswer> panelAnswer;
    // Numbers the panels, so that a late or repeated answer to an earlier panel is not taken for
    // the current one.
    uint64_t panelSerial = 0;
    Clock::time_point suspendedAt;

    // What a task asked of the host, handed over once it is done.
    std::optional<NavigationRequest> pendingNavigation;
    // Of a page's requests the last one wins: navigate and submit clear this flag, and when it is
    // set, deliverRequests() drops a waiting navigation.
    bool pendingBack = false;
    std::vector<ScriptError> pendingErrors;

    // Loading.
    bool loading = false;
    // The script elements found when load() starts. Elements added later are not in it, so markup
    // inserted by a script does not run scripts through the loader.
    std::vector<Node*> scripts;
    size_t scriptIndex = 0;

    // Maps each id to the function that cancels the host's timer. An entry goes away when its
    // timer fires, is cleared or is set again, and close() cancels the rest.
    std::map<double, std::function<void()>> timers;  // by the page's timer id

    Document& document() { return *page->document_; }

    // ---- Memory ----
    // Built-ins run no bytecode, so the time-out hook does not see a slow one; they allocate as
    // they go, though, so a task past its deadline is refused memory and its built-in fails.
    bool pastDeadline(size_t size) {
        if (!inTask) return false;
        if (timedOut || stopping || aborting) return true;
        // Allocations below 64 KiB read the clock at each 64th one; larger ones read it at once,
        // since one large request can stand for a lot of work. After a reset, 63 small requests
        // pass unchecked and the next one is checked.
        if (size < (size_t(64) << 10) && ++allocationsUnchecked < 64) return false;
        allocationsUnchecked = 0;
        if (Clock::now() >= deadline) timedOut = true;
        return timedOut;
    }

    // The heap's allocator: the page in the heap, if any, is charged and bounded; with none (the
    // heap's own start, the collection after a page) nothing is refused.
    static void* allocate(void* self, duk_size_t size) {
        auto& heap = *static_cast<ScriptHeap::State*>(self);
        if (Impl* impl = heap.page) {
            if (impl->pastDeadline(size)) return nullptr;
            // Example: with 10 MB in the heap, 2 MB of them the spare's, and a limit of 9 MB, a
            // request for 1 MB gives 10 - 2 + 1 = 9 and still fits; one byte more is refused. A
            // null result makes Duktape try a collection before it raises its error.
            if (heap.bytes - heap.spareBytes + size > impl->settings.memoryLimit) {
                impl->memoryRefused = true;
                return nullptr;
            }
        }
        // The counters change only once malloc has succeeded, so a failed request leaves the
        // totals right.
        auto* block = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + size));
        if (!block) return nullptr;
        block->size = size;
        block->spare = heap.makingSpare ? heap.spareSerial : 0;
        heap.bytes += size;
        if (block->spare) heap.spareBytes += size;
        return block + 1;
    }
    static void* reallocate(void* self, void* pointer, duk_size_t size) {
        if (!pointer) return allocate(self, size);
        auto& heap = *static_cast<ScriptHeap::State*>(self);
        // Duktape's allocator contract: a size of 0 frees the block and returns null. Without this
        // case a block holding nothing but its header would stay behind.
        if (size == 0) {
            release(self, pointer);
            return nullptr;
        }
        auto* old = static_cast<BlockHeader*>(pointer) - 1;
        const size_t oldSize = old->size;
        // A block keeps the serial it was made with. It counts as the spare's only while that
        // serial is current; after enterHeap() raised the number, the same block is charged to the
        // page like any other.
        const bool spare = old->spare && old->spare == heap.spareSerial;
        // Shrinking is not checked, as it can only relieve the budget, and the engine must be able
        // to give memory back after the deadline has passed.
        if (Impl* impl = heap.page; impl && size > oldSize && !spare) {
            if (impl->pastDeadline(size - oldSize)) return nullptr;
            // The old size is taken out first, since the new block replaces it. At 1000 bytes in
            // use, no spare and a limit of 1100, growing a block from 200 to 300 gives 1000 - 200
            // + 300 = 1100 and is allowed.
            if (heap.bytes - heap.spareBytes - oldSize + size > impl->settings.memoryLimit) {
                impl->memoryRefused = true;
                return nullptr;
            }
        }
        auto* block = static_cast<BlockHeader*>(std::realloc(old, sizeof(BlockHeader) + size));
        // A failed realloc leaves the old block valid, and the engine goes on using it; its header
        // and the totals must then stay as they were.
        if (!block) return nullptr;
        heap.bytes = heap.bytes - oldSize + size;
        if (spare) heap.spareBytes = heap.spareBytes - oldSize + size;
        block->size = size;
        return block + 1;
    }
    static void release(void* self, void* pointer) {
        if (!pointer) return;
        auto& heap = *static_cast<ScriptHeap::State*>(self);
        auto* block = static_cast<BlockHeader*>(pointer) - 1;
        heap.bytes -= block->size;
        // Mirrors the test in reallocate(): blocks of a spare that a page has taken over no longer
        // count in spareBytes, which was set to 0 when it was taken.
        if (block->spare && block->spare == heap.spareSerial) heap.spareBytes -= block->size;
        std::free(block);
    }

    // Charges what a script adds to the document (never given back: a document keeps its nodes);
    // over budget, the script gets the engine's own out-of-memory error.
    void chargeDOM(duk_context* c, size_t bytes) {
        // The document has its own total beside the engine heap's, each held against the same
        // limit. duk_error() does not return, so callers charge before they change the document: a
        // refused change then leaves it as it was.
        if (domBytes + bytes > settings.memoryLimit) {
            memoryRefused = true;
            duk_error(c, DUK_ERR_RANGE_ERROR, "%s", outOfMemory);
        }
        domBytes += bytes;
    }

    // Asked from the engine's time-out hook. The flags come before the inTask test, so that a page
    // being aborted keeps failing in any state, while code outside a task is otherwise left to
    // run.
    bool timeoutCheck() {
        if (aborting || timedOut || stopping) return true;
        if (!inTask) return false;
        if (Clock::now() >= deadline) timedOut = true;
        return timedOut;
    }

    // ---- Tasks ----
    void enqueue(Task task) {
        // A task for a closed page, or for one without an engine, is destroyed here without
        // running. What its closures hold goes with it, which is how the guard of evaluate() comes
        // to answer.
        if (page->closed_ || !ctx) return;
        tasks.push_back(std::move(task));
        pump();
    }

    void pump() {
        // Runs queued tasks until the queue is empty, the page closes or a task waits for a panel.
        // It does nothing while another pump() loop or a task is under way, since the fiber takes
        // one body at a time.
        if (pumping || fiber->isSuspended() || fiber->isRunning() || page->closed_) return;
        // A callback into the host may drop the last outside reference to the page; without this
        // one the loop would go on in a destroyed object.
        auto keep = page->shared_from_this();
        pumping = true;
        // The conditions are tested again each turn, because the task just finished, or the host's
        // callbacks after it, may have closed the page.
        while (!tasks.empty() && !page->closed_ && !fiber->isSuspended()) {
            Task task = std::move(tasks.front());
            tasks.pop_front();
            currentAfter = std::move(task.after);
            currentAfterAlways = task.afterEvenWhenStopped;
            inTask = true;
            // The flags describe one task. Left over from the last one, they would make this task
            // fail at its first check or have its error blamed on memory.
            timedOut = false;
            memoryRefused = false;
            const auto own = seconds(settings.scriptTimeLimit);
            const auto left = seconds(settings.scriptTotalTimeLimit) - spent;
            // The nearer of the two limits sets the deadline and is the one named in the message.
            // With 5 s for a task, 20 s in all and 17 s spent, 3 s are left, so the total is what
            // ends the task.
            deadlineIsTotal = left < own;
            enteredAt = Clock::now();
            deadline = enteredAt + std::min(own, left);
            // Returns when the body has finished or has called suspend() from panel(); the test of
            // isSuspended() below tells the two apart.
            fiber->run(std::move(task.body));
            // A timer's run costs the main thread a turn of its queue besides the script, however
            // short the script: a chain of zero-delay timers spends the page's budget too.
            spent += std::max<Clock::duration>(Clock::now() - enteredAt,
                                               task.timer ? std::chrono::milliseconds(1) : Clock::duration{});
            if (fiber->isSuspended()) {
                // Called with `pumping` still true, so a host that enqueues something from
                // showPanel() does not start a task here. The remaining tasks stay queued until
                // resumeFromPanel() pumps again.
                showPanel();
                break;
            }
            finishTask();
        }
        pumping = false;
    }

    // A negative limit counts as zero, which puts the deadline at the moment the task is entered.
    static Clock::duration seconds(double s) {
        return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::max(s, 0.0)));
    }

    void finishTask() {
        // The main-stack half of a task, reached from pump() or resumeFromPanel(). The order is
        // errors first, then either the stop for a passed bound or the task's `after`, then
        // navigation. The host may close the page in any of these calls, so closed_ is tested
        // again between them.
        inTask = false;
        // A script that swallowed its time-out, or used up the page's total, still passed it.
        if (!boundError && (timedOut || spent >= seconds(settings.scriptTotalTimeLimit)))
            boundError = timeError();
        timedOut = false;
        // Moved out before it is called. When resumeFromPanel() got us here, `pumping` is false,
        // so an `after` that enqueues can run the next task inside this very call, and that task
        // sets currentAfter anew.
        auto after = std::move(currentAfter);
        currentAfter = nullptr;
        if (page->closed_) return;
        // Moved out first: the host may close the page from its callback.
        auto errors = std::move(pendingErrors);
        pendingErrors.clear();
        for (const auto& error : errors) {
            if (page->closed_) return;
            host->scriptFailed(error);
        }
        if (page->closed_) return;
        if (boundError) {
            // After a bound, most continuations are dropped, so loading does not go on. An
            // evaluation's completion still runs, before the page closes, and gets the error that
            // stopped it.
            if (after && currentAfterAlways) after();
            stopForBound();
            return;
        }
        if (after) after();
        deliverRequests();
    }

    // The page passed a bound: it closes, then tells the host why, once.
    void stopForBound() {
        // The page may already be closed by the continuation that ran just before; the host is
        // then not told of a stop.
        if (page->closed_) return;
        const ScriptError error = *boundError;
        PageHost* to = host;
        // close() and pageStopped() may release the page, and the error is reported only after
        // both the timers and the heap have been given up.
        auto keep = page->shared_from_this();
        page->close();
        to->pageStopped(error);
    }

    ScriptError timeError() const {
        // %g prints the limit without trailing zeros: 5.0 appears as 5 and 0.25 as 0.25.
        char text[128];
        if (deadlineIsTotal)
            std::snprintf(text, sizeof text,
                          "The script was stopped: the page's scripts ran longer than their budget of %g s "
                          "in all.",
                          settings.scriptTotalTimeLimit);
        else
            std::snprintf(text, sizeof text,
                          "The script was stopped: it ran longer than its time budget of %g s.",
                          settings.scriptTimeLimit);
        return {ScriptError::Kind::timeLimit, text};
    }

    void deliverRequests() {
        // During loading, requests are held back and a later one replaces an earlier one. The load
        // task's `after` clears `loading`, and finishTask() calls this right after it, so a
        // redirect made by an inline script goes out then.
        if (page->closed_ || loading) return;
        if (pendingBack) {
            pendingBack = false;
            pendingNavigation.reset();
            host->goBack();
            return;
        }
        if (pendingNavigation) {
            // Emptied before the host is called, so that a call coming back from the host does not
            // find the same request and deliver it twice.
            auto request = std::move(*pendingNavigation);
            pendingNavigation.reset();
            host->navigate(std::move(request));
        }
    }

    void showPanel() {
        // Runs on the main stack once the fiber has switched away with panelRequest filled in. The
        // number is captured by the callback and compared when the answer arrives.
        const uint64_t serial = ++panelSerial;
        suspendedAt = Clock::now();
        std::weak_ptr<Page> weak = page->weak_from_this();
        host->showPanel(*panelRequest, [weak, serial](PanelAnswer answer) {
            auto self = weak.lock();
            if (!self || self->closed_) return;
            auto& impl = *self->impl_;
            // An answer counts if it is for this panel, is the first one and the task still waits.
            // The rest are dropped without effect.
            if (impl.panelSerial != serial || impl.panelAnswer || !impl.fiber->isSuspended()) return;
            impl.panelAnswer = std::move(answer);
            // Resumed from the host's queue and not from here: the host may answer inside
            // showPanel(), when pump() is still on the stack and has not yet left its loop.
            impl.host->post([weak] {
                if (auto page = weak.lock()) page->impl_->resumeFromPanel();
            });
        });
    }

    void resumeFromPanel() {
        // Things may have changed between the post and this call: if close() has unwound the task
        // meanwhile, there is nothing to resume.
        if (page->closed_ || !fiber->isSuspended() || !panelAnswer) return;
        auto keep = page->shared_from_this();
        // Waiting for the person does not count against the script's time.
        enteredAt = Clock::now();
        // The deadline moves by the length of the wait. A task suspended with 2 s left and
        // answered a minute later still has 2 s, and `spent` gets just the time on either side of
        // the wait.
        deadline += enteredAt - suspendedAt;
        fiber->resume();
        spent += Clock::now() - enteredAt;
        if (fiber->isSuspended()) {
            // The script asked for another panel, so the task is still under way and its `after`
            // must wait.
            showPanel();
            return;
        }
        finishTask();
        // Continues with the tasks that queued up behind the panel. If finishTask() closed the
        // page, pump() returns at once.
        pump();
    }

    // Runs inside a task: compiles and runs `source`; failures are kept for the host.
    void runSource(const std::string& source, const std::string& name) {
        // Scripts arrive as UTF-8 and are converted before compiling, so that astral characters in
        // literals have the length and halves a script expects.
        const std::string text = toEngineText(source);
        duk_push_string(ctx, name.c_str());
        // The compile call consumes the name pushed above and leaves either the function or an
        // error; the call replaces the function by its result or an error. In each case one value
        // remains, which the single pop removes.
        if (duk_pcompile_lstring_filename(ctx, 0, text.data(), text.size()) != 0 || duk_pcall(ctx, 0) != 0)
            pendingErrors.push_back(errorAtTop());
        duk_pop(ctx);
    }

    // Calls hooks[name](node?, text?) inside a task.
    void callHook(const char* name, Node* node = nullptr, const std::string* text = nullptr,
                  double number = NAN) {
        // Builds [stash hooks function] and the arguments. The call replaces the function and its
        // arguments by one result, so three values are popped whatever happened. Absent arguments
        // are left out and not passed as undefined: fireTimer therefore gets its id as the first
        // argument.
        duk_push_global_stash(ctx);
        duk_get_prop_string(ctx, -1, "hooks");
        duk_get_prop_string(ctx, -1, name);
        int args = 0;
        if (node) {
            pushNode(ctx, node);
            ++args;
        }
        if (text) {
            const std::string converted = toEngineText(*text);
            duk_push_lstring(ctx, converted.data(), converted.size());
            ++args;
        }
        if (!std::isnan(number)) {
            duk_push_number(ctx, number);
            ++args;
        }
        if (duk_pcall(ctx, args) != 0) pendingErrors.push_back(errorAtTop());
        duk_pop_3(ctx);
    }

    // The error on the stack's top, named by what stopped it.
    ScriptError errorAtTop() {
        // Leaves the stack as it found it, the caller pops the error. The order matters: a bound
        // already recorded explains whatever error came after it, and a time-out must not be
        // reported under the text of the error the engine happened to throw.
        if (boundError) return *boundError;
        if (aborting) return timeError();
        if (timedOut) {
            boundError = timeError();
            return *boundError;
        }
        const bool thrownObject = duk_is_object(ctx, -1);
        // Works on a copy, because the conversion to a string replaces the value in place. The
        // safe form also copes with an object whose toString throws.
        duk_dup(ctx, -1);
        const char* shown = duk_safe_to_string(ctx, -1);
        // An Error object already names its kind when converted, as in TypeError: x. A thrown
        // primitive has no such name, so throw 'oops' is shown as Uncaught oops.
        std::string message = (thrownObject ? "" : "Uncaught ") + fromEngineText(shown, std::strlen(shown));
        duk_pop(ctx);
        // Both signs are needed. The flag alone could stem from a refusal the script caught
        // earlier in the task, and the text alone could come from a script that throws the same
        // words.
        if (memoryRefused && message.find(outOfMemory) != std::string::npos) {
            char text[96];
            std::snprintf(text, sizeof text,
                          "The script was stopped: it needed more than its memory budget of %zu bytes.",
                          settings.memoryLimit);
            boundError = ScriptError{ScriptError::Kind::memoryLimit, text};
            return *boundError;
        }
        return {ScriptError::Kind::exception, message};
    }

    // ---- Wrappers ----
    // The page whose script is running: the one in the heap (natives run only in its tasks).
    static Impl& of(duk_context* c) {
        duk_memory_functions functions;
        duk_get_memory_functions(c, &functions);
        return *static_cast<ScriptHeap::State*>(functions.udata)->page;
    }

    // Pushes exactly one value: null, or the node's wrapper. Each node has one wrapper per
    // environment, kept in the stash's `nodes` table by serial, so that === holds between two
    // lookups and properties a script adds to a node are still there next time.
    static void pushNode(duk_context* c, Node* node) {
        if (!node) {
            duk_push_null(c);
            return;
        }
        duk_push_global_stash(c);
        duk_get_prop_string(c, -1, "nodes");
        if (duk_get_prop_index(c, -1, node->serial())) {
            // From [stash nodes wrapper], the wrapper takes the stash's place and the pop drops
            // `nodes`, leaving it alone on top.
            duk_replace(c, -3);
            duk_pop(c);
            return;
        }
        duk_pop(c);
        duk_push_object(c);
        const bool isDocument = node->type() == Node::Type::document;
        duk_get_prop_string(c, -3, isDocument ? "docProto" : "nodeProto");
        duk_set_prototype(c, -2);
        duk_push_uint(c, node->serial());
        // Set before the object can reach any script, as nodeAt() turns down objects without it.
        duk_put_prop_string(c, -2, nodeKey);
        // Forms and the document answer to the names of what they hold (form.cardNumber).
        if (const char* wrap = isDocument ? "wrapDocument" : node->is("form") ? "wrapForm" : nullptr) {
            duk_get_prop_string(c, -3, "hooks");  // [stash nodes object hooks]
            if (duk_is_object(c, -1)) {
                duk_get_prop_string(c, -1, wrap);
                if (duk_is_function(c, -1)) {
                    // The stack is [stash nodes object hooks function] here, so -3 is the plain
                    // object. The result then replaces it, and it is this result that goes into
                    // the table, so that later lookups return the proxy too.
                    duk_dup(c, -3);
                    duk_call(c, 1);
                    duk_replace(c, -3);  // the proxy in the object's place
                } else {
                    duk_pop(c);
                }
            }
            duk_pop(c);
        }
        // One copy goes into the table and the other is returned, moved down over the stash before
        // `nodes` is popped.
        duk_dup(c, -1);
        duk_put_prop_index(c, -3, node->serial());
        duk_replace(c, -3);
        duk_pop(c);
    }

    static Node* nodeAt(duk_context* c, duk_idx_t index, bool optional = false) {
        // With `optional`, null and undefined mean no node; any other value must still be a node.
        // Without it they raise a TypeError like everything else, so callers can use the result
        // without a null test.
        if (optional && duk_is_null_or_undefined(c, index)) return nullptr;
        Node* node = nullptr;
        if (duk_is_object(c, index)) {
            duk_get_prop_string(c, index, nodeKey);
            // The serial is looked up in the current document at each use, so the wrapper itself
            // holds no address. A missing or unknown serial ends in the error below.
            if (duk_is_number(c, -1)) node = of(c).document().nodeWithSerial(duk_get_uint(c, -1));
            duk_pop(c);
        }
        if (!node) duk_error(c, DUK_ERR_TYPE_ERROR, "not a node");
        return node;
    }

    static std::string textAt(duk_context* c, duk_idx_t index) {
        duk_size_t size = 0;
        // Converts the argument as String() would, so null becomes the text null and an object's
        // toString may run script code and throw. Natives read their texts before they change
        // anything. The result is a copy, independent of the engine's string.
        const char* data = duk_to_lstring(c, index, &size);
        return fromEngineText(data, size);
    }

    static void pushText(duk_context* c, std::string_view text) {
        const std::string converted = toEngineText(text);
        duk_push_lstring(c, converted.data(), converted.size());
    }

    // An absent value becomes null and an empty text stays an empty string, a difference that
    // scripts can test, as with getAttribute.
    static void pushOptionalText(duk_context* c, const std::optional<std::string>& text) {
        if (text)
            pushText(c, *text);
        else
            duk_push_null(c);
    }

    static void pushNodes(duk_context* c, const std::vector<Node*>& nodes) {
        // The array's absolute index is kept, because relative ones shift as wrappers are pushed
        // on top of it.
        const duk_idx_t array = duk_push_array(c);
        for (size_t i = 0; i < nodes.size(); ++i) {
            pushNode(c, nodes[i]);
            duk_put_prop_index(c, array, duk_uarridx_t(i));
        }
    }

    // ---- Natives ----
    static duk_ret_t nodeType(duk_context* c) {
        // The numbers are those of the DOM's nodeType property.
        switch (nodeAt(c, 0)->type()) {
            case Node::Type::element:
                duk_push_int(c, 1);
                break;
            case Node::Type::text:
                duk_push_int(c, 3);
                break;
            case Node::Type::comment:
                duk_push_int(c, 8);
                break;
            case Node::Type::document:
                duk_push_int(c, 9);
                break;
        }
        return 1;
    }
    static duk_ret_t serial(duk_context* c) {
        duk_push_uint(c, nodeAt(c, 0)->serial());
        return 1;
    }
    static duk_ret_t nodeName(duk_context* c) {
        pushText(c, nodeAt(c, 0)->name());
        return 1;
    }
    static duk_ret_t attr(duk_context* c) {
        Node* node = nodeAt(c, 0);
        // Nodes other than elements have no attributes and answer null, just as an element without
        // this one does.
        pushOptionalText(c, node->isElement() ? node->attribute(textAt(c, 1)) : std::nullopt);
        return 1;
    }
    static duk_ret_t setAttr(duk_context* c) {
        Node* node = nodeAt(c, 0);
        std::string name = textAt(c, 1), value = textAt(c, 2);
        if (!node->isElement()) return 0;
        // An attribute name holding one of these characters could not be written back as markup:
        // innerHTML would come out as something else when parsed again.
        if (name.empty() || name.find_first_of(" \t\n\r\f/>=\"'") != std::string::npos)
            duk_error(c, DUK_ERR_ERROR, "InvalidCharacterError: not a valid attribute name");
        // Charged in full each time, even when a value is replaced: setting a name of 5 and a
        // value of 10 characters a hundred times costs 1500 bytes.
        of(c).chargeDOM(c, name.size() + value.size());
        node->setAttribute(name, std::move(value));
        return 0;
    }
    static duk_ret_t removeAttr(duk_context* c) {
        Node* node = nodeAt(c, 0);
        if (node->isElement()) node->removeAttribute(textAt(c, 1));
        return 0;
    }
    static duk_ret_t attrNames(duk_context* c) {
        Node* node = nodeAt(c, 0);
        const duk_idx_t array = duk_push_array(c);
        duk_uarridx_t i = 0;
        for (const auto& [name, value] : node->attributes()) {
            pushText(c, name);
            duk_put_prop_index(c, array, i++);
        }
        return 1;
    }
    static duk_ret_t parent(duk_context* c) {
        pushNode(c, nodeAt(c, 0)->parent());
        return 1;
    }
    static duk_ret_t children(duk_context* c) {
        Node* node = nodeAt(c, 0);
        const bool elementsOnly = duk_to_boolean(c, 1);
        // The children are gathered first and wrapped afterwards, so that script code reached
        // while wrapping does not run in the middle of the walk over the child list.
        std::vector<Node*> list;
        for (Node* child : node->children())
            if (!elementsOnly || child->isElement()) list.push_back(child);
        pushNodes(c, list);
        return 1;
    }
    static duk_ret_t sibling(duk_context* c) {
        Node* node = nodeAt(c, 0);
        const bool next = duk_to_boolean(c, 1), elementsOnly = duk_to_boolean(c, 2);
        // With elementsOnly, the walk goes on in the same direction over text and comments until
        // an element or the end is reached; the end gives null.
        Node* n = next ? node->nextSibling() : node->previousSibling();
        while (n && elementsOnly && !n->isElement()) n = next ? n->nextSibling() : n->previousSibling();
        pushNode(c, n);
        return 1;
    }
    static duk_ret_t insertBefore(duk_context* c) {
        Node* parent = nodeAt(c, 0);
        Node* child = nodeAt(c, 1);
        // A null or undefined third argument is passed on as no reference node. The parent's own
        // insertBefore() returns false for a place it does not allow, which becomes the script's
        // exception.
        Node* before = nodeAt(c, 2, true);
        if (parent->type() == Node::Type::text || parent->type() == Node::Type::comment ||
            !parent->insertBefore(child, before))
            duk_error(c, DUK_ERR_ERROR, "HierarchyRequestError: the node cannot be inserted there");
        // The inserted child is the return value, as in the DOM. Duplicating the argument returns
        // the very object the script passed in.
        duk_dup(c, 1);
        return 1;
    }
    static duk_ret_t removeChild(duk_context* c) {
        if (!nodeAt(c, 0)->removeChild(nodeAt(c, 1)))
            duk_error(c, DUK_ERR_ERROR, "NotFoundError: the node is not a child of this node");
        duk_dup(c, 1);
        return 1;
    }
    static duk_ret_t text(duk_context* c) {
        pushText(c, nodeAt(c, 0)->textContent());
        return 1;
    }
    static duk_ret_t setText(duk_context* c) {
        Node* node = nodeAt(c, 0);
        const std::string value = textAt(c, 1);
        // Setting the text of the document does nothing, in line with the DOM, where its
        // textContent is null.
        if (node->type() == Node::Type::document) return 0;
        of(c).chargeDOM(c, nodeCost + value.size());
        node->setTextContent(value);
        return 0;
    }
    static duk_ret_t innerHTML(duk_context* c) {
        pushText(c, nodeAt(c, 0)->innerHTML());
        return 1;
    }
    static duk_ret_t outerHTML(duk_context* c) {
        pushText(c, nodeAt(c, 0)->outerHTML());
        return 1;
    }
    // Parses `html` in the context of `parent` and puts the result in place of its children.
    static void replaceChildrenWithMarkup(duk_context* c, Node* parent, const std::string& html,
                                          bool append) {
        auto& impl = of(c);
        // Paid in two steps: twice the markup's size and one node before parsing, and the nodes
        // really made afterwards. For 100 characters that yield 3 nodes this is 200 + 192, then 3
        // * 192 = 576, 968 bytes in all.
        impl.chargeDOM(c, html.size() * 2 + nodeCost);
        const size_t before = impl.document().nodeCount();
        // The parser is native code that neither the engine's hook nor its allocator can
        // interrupt, so it gets the memory limit and the task's deadline to watch for itself.
        ParseLimits limits;
        limits.maximumMemory = impl.settings.memoryLimit;
        limits.deadline = impl.deadline;
        ParseFailure failure = ParseFailure::tooDeep;
        // The parent's name is the parsing context, since HTML is read differently inside, say, a
        // table row; a parent that is no element is treated like body.
        auto parsed = impl.document().parseFragment(html, parent->isElement() ? parent->name() : "body",
                                                    limits, &failure);
        if (!parsed) {
            if (failure == ParseFailure::tooSlow) {
                // The flag is what makes errorAtTop() report a time-out and stop the page; the
                // exception alone would pass for an ordinary script error.
                impl.timedOut = true;
                duk_error(c, DUK_ERR_RANGE_ERROR, "execution timeout");
            }
            if (failure == ParseFailure::tooLarge) {
                impl.memoryRefused = true;
                duk_error(c, DUK_ERR_RANGE_ERROR, "%s", outOfMemory);
            }
            duk_error(c, DUK_ERR_RANGE_ERROR, "the markup nests too deeply");
        }
        auto nodes = std::move(*parsed);
        // The difference in nodeCount() is what this fragment added, nested nodes included, while
        // `nodes` lists just those to append. Charging comes before the old children are removed,
        // so a refusal leaves the parent's content in place.
        impl.chargeDOM(c, (impl.document().nodeCount() - before) * nodeCost);
        if (!append)
            while (!parent->children().empty()) parent->removeChild(parent->children().back());
        for (Node* n : nodes) parent->appendChild(n);
    }
    static duk_ret_t setInnerHTML(duk_context* c) {
        Node* node = nodeAt(c, 0);
        const std::string html = textAt(c, 1);
        if (!node->isElement()) return 0;
        replaceChildrenWithMarkup(c, node, html, false);
        return 0;
    }
    static duk_ret_t write(duk_context* c) {
        const std::string html = textAt(c, 0);
        // The markup goes to the end of the body, wherever the calling script stands; a document
        // without a body ignores it.
        Node* body = of(c).document().body();
        if (body) replaceChildrenWithMarkup(c, body, html, true);
        return 0;
    }
    static duk_ret_t value(duk_context* c) {
        Node* node = nodeAt(c, 0);
        const auto& n = node->name();
        // A list item's, a progress bar's and a meter's value is a number.
        if (node->is("li") || node->is("progress") || node->is("meter")) {
            // A missing or unreadable value counts as 0. For li the fraction is cut off: 3.7 gives
            // 3, while a progress bar keeps 0.5 as it is. strtod leaves `end` at the start when it
            // found no number.
            const std::string text = node->attribute("value").value_or("0");
            char* end = nullptr;
            const double number = std::strtod(text.c_str(), &end);
            duk_push_number(c, end != text.c_str() ? (node->is("li") ? std::trunc(number) : number) : 0);
            return 1;
        }
        const bool hasValue =
            node->isElement() && (n == "input" || n == "textarea" || n == "select" || n == "option" ||
                                  n == "button" || n == "output" || n == "data" || n == "param");
        if (!hasValue) return 0;  // undefined, as on elements without a value
        pushText(c, node->value());
        return 1;
    }
    static duk_ret_t setValue(duk_context* c) {
        Node* node = nodeAt(c, 0);
        std::string value = textAt(c, 1);
        if (!node->isElement()) return 0;
        of(c).chargeDOM(c, value.size());
        node->setValue(std::move(value));
        return 0;
    }
    static duk_ret_t checked(duk_context* c) {
        duk_push_boolean(c, nodeAt(c, 0)->checked());
        return 1;
    }
    static duk_ret_t setChecked(duk_context* c) {
        nodeAt(c, 0)->setChecked(duk_to_boolean(c, 1));
        return 0;
    }
    static duk_ret_t selected(duk_context* c) {
        duk_push_boolean(c, nodeAt(c, 0)->selected());
        return 1;
    }
    static duk_ret_t setSelected(duk_context* c) {
        nodeAt(c, 0)->setSelected(duk_to_boolean(c, 1));
        return 0;
    }
    static duk_ret_t controlType(duk_context* c) {
        Node* node = nodeAt(c, 0);
        // Other elements answer null, so the caller can tell them from a control.
        if (node->is("input") || node->is("button") || node->is("select") || node->is("textarea"))
            pushText(c, node->controlType());
        else
            duk_push_null(c);
        return 1;
    }
    static duk_ret_t form(duk_context* c) {
        pushNode(c, nodeAt(c, 0)->formOwner());
        return 1;
    }
    static duk_ret_t controls(duk_context* c) {
        pushNodes(c, nodeAt(c, 0)->formControls());
        return 1;
    }
    static duk_ret_t options(duk_context* c) {
        pushNodes(c, nodeAt(c, 0)->options());
        return 1;
    }
    static duk_ret_t byTag(duk_context* c) {
        Node* scope = nodeAt(c, 0);
        pushNodes(c, of(c).document().elementsByTag(textAt(c, 1), scope));
        return 1;
    }
    static duk_ret_t byClass(duk_context* c) {
        Node* scope = nodeAt(c, 0);
        pushNodes(c, of(c).document().elementsByClass(textAt(c, 1), scope));
        return 1;
    }
    static duk_ret_t query(duk_context* c) {
        Node* scope = nodeAt(c, 0);
        auto found = of(c).document().querySelectorAll(textAt(c, 1), scope);
        // No result means that the selector could not be handled and throws; a selector that
        // matches nothing gives an empty array.
        if (!found) duk_error(c, DUK_ERR_SYNTAX_ERROR, "SyntaxError: the selector is not supported");
        pushNodes(c, *found);
        return 1;
    }
    static duk_ret_t matches(duk_context* c) {
        Node* node = nodeAt(c, 0);
        // Evaluates the selector without a scope and looks for the node among the results, so the
        // cost grows with the document and not with this one node.
        auto found = of(c).document().querySelectorAll(textAt(c, 1));
        if (!found) duk_error(c, DUK_ERR_SYNTAX_ERROR, "SyntaxError: the selector is not supported");
        duk_push_boolean(c, std::find(found->begin(), found->end(), node) != found->end());
        return 1;
    }
    static duk_ret_t byId(duk_context* c) {
        pushNode(c, of(c).document().elementById(textAt(c, 0)));
        return 1;
    }
    static duk_ret_t byName(duk_context* c) {
        pushNodes(c, of(c).document().elementsByName(textAt(c, 0)));
        return 1;
    }
    static duk_ret_t create(duk_context* c) {
        const std::string tag = textAt(c, 0);
        // The same idea as for attribute names in setAttr: a tag holding one of these characters
        // would not survive being written out and parsed again.
        if (tag.empty() || tag.find_first_of(" \t\n\r\f/<>=\"'") != std::string::npos)
            duk_error(c, DUK_ERR_ERROR, "InvalidCharacterError: not a valid tag name");
        of(c).chargeDOM(c, nodeCost + tag.size());
        pushNode(c, of(c).document().createElement(tag));
        return 1;
    }
    static duk_ret_t createText(duk_context* c) {
        std::string value = textAt(c, 0);
        of(c).chargeDOM(c, nodeCost + value.size());
        pushNode(c, of(c).document().createText(std::move(value)));
        return 1;
    }
    static duk_ret_t clone(duk_context* c) {
        Node* node = nodeAt(c, 0);
        const bool deep = duk_to_boolean(c, 1);
        auto& impl = of(c);
        if (node->type() == Node::Type::document)
            duk_error(c, DUK_ERR_ERROR, "NotSupportedError: the document cannot be cloned");
        // A deep copy pays for each node and for its markup as a measure of names and text. A node
        // with 4 descendants and 300 bytes of markup costs 5 * 192 + 300 = 1260; a shallow copy
        // costs 192.
        const size_t count = deep ? impl.document().descendants(node).size() + 1 : 1;
        impl.chargeDOM(c, count * nodeCost + (deep ? node->outerHTML().size() : 0));
        pushNode(c, impl.document().cloneNode(node, deep));
        return 1;
    }
    static duk_ret_t document(duk_context* c) {
        pushNode(c, of(c).document().root());
        return 1;
    }
    static duk_ret_t part(duk_context* c) {
        const std::string which = textAt(c, 0);
        auto& doc = of(c).document();
        // Anything other than html or head selects the body; a part the document lacks becomes
        // null in pushNode().
        pushNode(c, which == "html" ? doc.documentElement() : which == "head" ? doc.head() : doc.body());
        return 1;
    }
    static duk_ret_t title(duk_context* c) {
        pushText(c, of(c).document().title());
        return 1;
    }
    static duk_ret_t setTitle(duk_context* c) {
        const std::string value = textAt(c, 0);
        of(c).chargeDOM(c, nodeCost + value.size());
        of(c).document().setTitle(value);
        return 0;
    }
    static duk_ret_t url(duk_context* c) {
        pushText(c, of(c).document().url());
        return 1;
    }
    static duk_ret_t setURL(duk_context* c) {
        // Same origin only, as history.pushState allows.
        auto& doc = of(c).document();
        const std::string target = textAt(c, 0);
        // Compares scheme and authority, which includes the port. If either address cannot be
        // parsed, the change is refused, since the origins cannot be shown to be equal.
        auto now = parseURL(doc.url()), next = parseURL(target);
        if (!now || !next || now->scheme != next->scheme || now->authority != next->authority)
            duk_error(c, DUK_ERR_ERROR,
                      "SecurityError: a page may change its address within its origin only");
        doc.setURL(target);
        return 0;
    }
    static duk_ret_t resolve(duk_context* c) {
        pushOptionalText(c, resolveURL(of(c).document().url(), textAt(c, 0)));
        return 1;
    }
    static duk_ret_t urlParts(duk_context* c) {
        const std::string text = textAt(c, 0);
        // Text that cannot be parsed gives empty parts and an origin of null rather than an
        // exception, so the caller has the same keys to read in each case.
        auto parts = parseURL(text);
        duk_push_object(c);
        auto put = [&](const char* key, const std::string& value) {
            pushText(c, value);
            duk_put_prop_string(c, -2, key);
        };
        // User information in front of the last @ is dropped and the port kept: an authority of
        // u@h:81 gives the host h:81, while hostname leaves out the port too.
        const std::string host =
            parts && parts->authority ? parts->authority->substr(parts->authority->rfind('@') + 1) : "";
        const auto port = parts ? parts->port() : std::nullopt;
        put("protocol", parts ? parts->scheme + ":" : "");
        put("host", host);
        put("hostname", parts ? parts->host() : "");
        put("port", port ? std::to_string(*port) : "");
        put("pathname", parts ? parts->path : "");
        // A query that is present but empty gives an empty search text, so a lone question mark is
        // not shown; the hash below works the same way.
        put("search", parts && parts->query && !parts->query->empty() ? "?" + *parts->query : "");
        put("hash", parts && parts->fragment && !parts->fragment->empty() ? "#" + *parts->fragment : "");
        put("origin", parts && parts->authority ? parts->scheme + "://" + host : "null");
        return 1;
    }
    static duk_ret_t navigate(duk_context* c) {
        auto& impl = of(c);
        NavigationRequest request;
        // The request is only noted here; the host gets it from deliverRequests() after the script
        // has ended. A later call in the same task replaces it, and it also cancels a pending step
        // back.
        request.url = textAt(c, 0);
        request.replace = duk_to_boolean(c, 1);
        const std::string kind = duk_is_string(c, 2) ? textAt(c, 2) : "script";
        request.kind = kind == "link"     ? NavigationRequest::Kind::link
                       : kind == "reload" ? NavigationRequest::Kind::reload
                                          : NavigationRequest::Kind::script;
        request.referrer = impl.document().url();
        // A change of the fragment alone stays in the document.
        const std::string current = impl.document().url();
        // The address must contain a # and otherwise equal the current one; then just the
        // document's address changes and the host is not asked. A reload skips this test, as it
        // has to fetch the page again even at such an address.
        if (request.kind != NavigationRequest::Kind::reload && request.url.find('#') != std::string::npos &&
            withoutFragment(request.url) == withoutFragment(current)) {
            impl.document().setURL(request.url);
            return 0;
        }
        impl.pendingNavigation = std::move(request);
        impl.pendingBack = false;
        return 0;
    }
    static duk_ret_t back(duk_context* c) {
        of(c).pendingBack = true;
        return 0;
    }
    static duk_ret_t submit(duk_context* c) {
        Node* formNode = nodeAt(c, 0);
        Node* submitter = nodeAt(c, 1, true);
        auto& impl = of(c);
        if (!formNode->is("form")) return 0;
        // Without a request, as for the dialog method or an action that does not resolve, a
        // navigation asked for earlier stays pending.
        if (auto request = impl.formSubmission(formNode, submitter)) {
            impl.pendingNavigation = std::move(*request);
            impl.pendingBack = false;
        }
        return 0;
    }
    static duk_ret_t cookie(duk_context* c) {
        auto& impl = of(c);
        // The host is called here directly from the fiber, since the script needs the value at
        // once; after close() it is left alone and the answer is an empty text.
        pushText(c, impl.page->closed_ ? std::string() : impl.host->cookies(impl.document().url()));
        return 1;
    }
    static duk_ret_t setCookie(duk_context* c) {
        auto& impl = of(c);
        const std::string value = textAt(c, 0);
        if (!impl.page->closed_) impl.host->setCookie(impl.document().url(), value);
        return 0;
    }
    static duk_ret_t setTimer(duk_context* c) {
        auto& impl = of(c);
        const double id = duk_to_number(c, 0);
        const double ms = duk_to_number(c, 1);
        if (impl.page->closed_) return 0;
        // Setting an id that is still waiting replaces its timer. The old one is cancelled before
        // the count is checked, so a replacement succeeds even when the page is at its limit.
        if (auto it = impl.timers.find(id); it != impl.timers.end()) {
            it->second();
            impl.timers.erase(it);
        }
        if (impl.timers.size() >= impl.settings.maximumTimers)
            duk_error(c, DUK_ERR_RANGE_ERROR, "too many timers");
        std::weak_ptr<Page> weak = impl.page->weak_from_this();
        // Negative delays become 0, infinite and NaN ones too, and the rest is capped at
        // 2147483647 ms, the largest 32-bit signed value: 1500 ms gives 1.5 s, and the cap is
        // about 24.8 days.
        const double seconds = std::isfinite(ms) ? std::clamp(ms, 0.0, 2147483647.0) / 1000.0 : 0.0;
        impl.timers[id] = impl.host->schedule(seconds, [weak, id] {
            auto page = weak.lock();
            if (!page || page->closed_) return;
            auto& self = *page->impl_;
            // Erased before the script runs: a handler that sets the same id again must not find
            // the timer that has just fired and cancel it.
            self.timers.erase(id);
            // The final true marks a timer's task, for which pump() books at least 1 ms. The
            // reference to `self` holds because the queue belongs to the page and pump() keeps the
            // page alive.
            self.enqueue(Task{[&self, id] { self.callHook("fireTimer", nullptr, nullptr, id); }, nullptr,
                              false, true});
        });
        return 0;
    }
    static duk_ret_t clearTimer(duk_context* c) {
        auto& impl = of(c);
        if (auto it = impl.timers.find(duk_to_number(c, 0)); it != impl.timers.end()) {
            it->second();
            impl.timers.erase(it);
        }
        return 0;
    }
    // alert, confirm and prompt (magic 0, 1, 2): the task waits on its fiber for the answer.
    static duk_ret_t panel(duk_context* c) {
        auto& impl = of(c);
        const int kind = duk_get_current_magic(c);
        PanelRequest request;
        // The three script functions share this native and differ in the magic number that
        // runPrelude() set on each.
        request.kind = kind == 0 ? PanelKind::alert : kind == 1 ? PanelKind::confirm : PanelKind::prompt;
        request.message = textAt(c, 0);
        if (kind == 2) request.defaultText = textAt(c, 1);
        // While close() unwinds the fiber, a script that catches the error and opens another panel
        // must not suspend again.
        if (impl.aborting || impl.page->closed_) duk_error(c, DUK_ERR_ERROR, "the page was closed");
        // Outside a task (never, for page scripts) nobody can wait: answer as no one would.
        if (!impl.fiber->isRunning())
            return kind == 1 ? (duk_push_false(c), 1) : kind == 2 ? (duk_push_null(c), 1) : 0;
        if (impl.panelsShown >= impl.settings.maximumPanels) {
            char text[96];
            std::snprintf(text, sizeof text, "The page was stopped: it asked for more than %zu panels.",
                          impl.settings.maximumPanels);
            // The limit is recorded first and then thrown. With `stopping` set, later checks fail
            // as well, so a script that catches this error still ends, and finishTask() closes the
            // page.
            impl.boundError = ScriptError{ScriptError::Kind::panelLimit, text};
            impl.stopping = true;
            duk_error(c, DUK_ERR_RANGE_ERROR, "too many panels");
        }
        ++impl.panelsShown;
        impl.panelRequest = std::move(request);
        // An answer left from before would make the host's callback drop the new one as a
        // duplicate.
        impl.panelAnswer.reset();
        // Switches to the main stack, where pump() or resumeFromPanel() calls showPanel().
        // Execution goes on here, with the script's frames intact, after resumeFromPanel() with an
        // answer or after close() without one.
        impl.fiber->suspend();
        impl.panelRequest.reset();
        if (impl.aborting || !impl.panelAnswer) duk_error(c, DUK_ERR_ERROR, "the page was closed");
        // Moved out of the page before pushing the result, so that the state is ready for the
        // script's next panel.
        const PanelAnswer answer = std::move(*impl.panelAnswer);
        impl.panelAnswer.reset();
        if (kind == 1) {
            duk_push_boolean(c, answer.confirmed);
            return 1;
        }
        if (kind == 2) {
            pushOptionalText(c, answer.text);
            return 1;
        }
        return 0;
    }
    static duk_ret_t reportError(duk_context* c) {
        auto& impl = of(c);
        // A stopped script goes on failing until it is out of the engine.
        if (impl.timedOut || impl.aborting || impl.stopping) duk_throw(c);
        duk_dup(c, 0);
        // Takes the error through errorAtTop(), so a memory failure caught by the caller still
        // counts as a passed bound and not as an ordinary exception.
        impl.pendingErrors.push_back(impl.errorAtTop());
        duk_pop(c);
        return 0;
    }
    static duk_ret_t setHooks(duk_context* c) {
        // Kept in this environment's own stash, where callHook() and pushNode() look them up by
        // name and page scripts cannot reach them.
        duk_push_global_stash(c);
        duk_dup(c, 0);
        duk_put_prop_string(c, -2, "hooks");
        return 0;
    }

    std::optional<NavigationRequest> formSubmission(Node* form, Node* submitter) {
        // A submit button's own attributes override those of the form, which is why each lookup
        // below asks it first. Without a submitter the form's values apply.
        auto fromSubmitter = [&](const char* name) -> std::optional<std::string> {
            if (submitter && submitter->hasAttribute(name)) return submitter->attribute(name);
            return std::nullopt;
        };
        const std::string action =
            fromSubmitter("formaction").value_or(form->attribute("action").value_or(""));
        // An empty or missing action submits to the document's own address; otherwise it is
        // resolved against that address, and a failure means no submission.
        auto target = action.empty() ? std::optional<std::string>(document().url())
                                     : resolveURL(document().url(), action);
        if (!target) return std::nullopt;
        const std::string method =
            lowerASCII(fromSubmitter("formmethod").value_or(form->attribute("method").value_or("get")));
        if (method == "dialog") return std::nullopt;
        const std::string enctype =
            lowerASCII(fromSubmitter("formenctype").value_or(form->attribute("enctype").value_or("")));
        const auto entries = form->formEntries(submitter);

        NavigationRequest request;
        request.kind = NavigationRequest::Kind::form;
        request.referrer = document().url();
        const std::string scheme = schemeOf(*target);
        // Any method but post is treated as get, whose entries travel in the address and not in a
        // body.
        if (method != "post") {
            auto parts = parseURL(*target);
            if (!parts) return std::nullopt;
            // The entries replace the action's own query instead of being added to it: an action
            // ending in ?a=1 with a field b=2 is sent with b=2 alone. Other schemes keep the
            // address as written.
            if (scheme == "http" || scheme == "https") parts->query = formURLEncode(entries);
            request.url = parts->serialize();
            return request;
        }
        request.url = *target;
        request.method = "POST";
        if (enctype == "multipart/form-data") {
            std::random_device random;
            char boundary[64];
            // Two random numbers of eight hex digits make it unlikely that the separator occurs in
            // a value. The text is 24 + 16 = 40 characters long and fits the buffer with its
            // terminator.
            std::snprintf(boundary, sizeof boundary, "----KorvantaFormBoundary%08x%08x", random(), random());
            // The name stands between quotes in a header line, so a quote or line break would end
            // it early: a"b is sent as a%22b. Values need no such treatment, as they follow the
            // blank line.
            auto escapeName = [](const std::string& name) {
                std::string out;
                for (char ch : name) {
                    if (ch == '"')
                        out += "%22";
                    else if (ch == '\r')
                        out += "%0D";
                    else if (ch == '\n')
                        out += "%0A";
                    else
                        out += ch;
                }
                return out;
            };
            std::string body;
            for (const auto& [name, value] : entries)
                body += std::string("--") + boundary + "\r\nContent-Disposition: form-data; name=\"" +
                        escapeName(name) + "\"\r\n\r\n" + value + "\r\n";
            // The closing separator carries two more dashes at its end; a receiver takes the body
            // as incomplete without it.
            body += std::string("--") + boundary + "--\r\n";
            request.body = std::move(body);
            request.contentType = std::string("multipart/form-data; boundary=") + boundary;
        } else if (enctype == "text/plain") {
            std::string body;
            for (const auto& [name, value] : entries)
                body.append(name).append("=").append(value).append("\r\n");
            request.body = std::move(body);
            request.contentType = "text/plain";
        } else {
            request.body = formURLEncode(entries);
            request.contentType = "application/x-www-form-urlencoded";
        }
        return request;
    }

    // Makes a global environment in the heap for a page to come: a thread of its own with fresh
    // built-ins and global object, its stash, and the prelude run in it (the window built, no
    // document bound yet), kept reachable from the heap's stash as "spare". Runs outside any page:
    // nothing is charged to the page in the heap, if any, and no budget's clock runs.
    static bool makeSpare(ScriptHeap::State& state) {
        Impl* const resident = state.page;
        // With no resident page, allocate() neither charges nor refuses anything and the time-out
        // hook stays silent. The page is put back at the end, whether the spare was made or not.
        state.page = nullptr;
        state.makingSpare = true;
        duk_context* root = state.root;
        duk_push_thread_new_globalenv(root);
        duk_context* ctx = duk_get_context(root, -1);
        duk_push_heap_stash(root);
        duk_dup(root, -2);
        // The engine frees a thread nothing refers to, so this reference must exist before the
        // thread is popped from the root's stack and the prelude runs in it.
        duk_put_prop_string(root, -2, "spare");
        duk_pop_2(root);
        const bool made = ctx && runPrelude(ctx);
        if (made) {
            state.spare = ctx;
        } else {
            // Dropping the reference makes the half-built environment garbage; `spare` stays null,
            // so no page can take it.
            duk_push_heap_stash(root);
            duk_del_prop_string(root, -1, "spare");
            duk_pop(root);
        }
        state.makingSpare = false;
        state.page = resident;
        return made;
    }

    static bool runPrelude(duk_context* ctx) {
        duk_push_global_stash(ctx);
        // A bare object has no prototype, so looking up a serial finds nothing but wrappers that
        // pushNode() stored.
        duk_push_bare_object(ctx);
        duk_put_prop_string(ctx, -2, "nodes");
        duk_push_object(ctx);
        duk_put_prop_string(ctx, -2, "nodeProto");
        // docProto inherits from nodeProto, so the document answers to what is defined for nodes
        // in general as well as to its own members.
        duk_push_object(ctx);
        duk_get_prop_string(ctx, -2, "nodeProto");
        duk_set_prototype(ctx, -2);
        duk_put_prop_string(ctx, -2, "docProto");

        // The number is the argument count. Duktape fills missing arguments with undefined and
        // drops extra ones, so a native may read each index below it without asking how many were
        // passed.
        static const struct {
            const char* name;
            duk_c_function function;
            duk_idx_t arguments;
        } natives[] = {
            {"nodeType", nodeType, 1},
            {"serial", serial, 1},
            {"nodeName", nodeName, 1},
            {"attr", attr, 2},
            {"setAttr", setAttr, 3},
            {"removeAttr", removeAttr, 2},
            {"attrNames", attrNames, 1},
            {"parent", parent, 1},
            {"children", children, 2},
            {"sibling", sibling, 3},
            {"insertBefore", insertBefore, 3},
            {"removeChild", removeChild, 2},
            {"text", text, 1},
            {"setText", setText, 2},
            {"innerHTML", innerHTML, 1},
            {"setInnerHTML", setInnerHTML, 2},
            {"outerHTML", outerHTML, 1},
            {"write", write, 1},
            {"value", value, 1},
            {"setValue", setValue, 2},
            {"checked", checked, 1},
            {"setChecked", setChecked, 2},
            {"selected", selected, 1},
            {"setSelected", setSelected, 2},
            {"controlType", controlType, 1},
            {"form", form, 1},
            {"controls", controls, 1},
            {"options", options, 1},
            {"byTag", byTag, 2},
            {"byClass", byClass, 2},
            {"query", query, 2},
            {"matches", matches, 2},
            {"byId", byId, 1},
            {"byName", byName, 1},
            {"create", create, 1},
            {"createText", createText, 1},
            {"clone", clone, 2},
            {"document", document, 0},
            {"part", part, 1},
            {"title", title, 0},
            {"setTitle", setTitle, 1},
            {"url", url, 0},
            {"setURL", setURL, 1},
            {"resolve", resolve, 1},
            {"urlParts", urlParts, 1},
            {"navigate", navigate, 3},
            {"back", back, 0},
            {"submit", submit, 2},
            {"cookie", cookie, 0},
            {"setCookie", setCookie, 1},
            {"setTimer", setTimer, 2},
            {"clearTimer", clearTimer, 1},
            {"reportError", reportError, 1},
            {"setHooks", setHooks, 1},
        };
        // A closure of the heap's loaded prelude, made in this environment.
        duk_push_heap_stash(ctx);
        const bool loaded = duk_get_prop_string(ctx, -1, "prelude");
        if (loaded) korvanta_duk_push_closure(ctx, -1);
        duk_remove(ctx, -2);
        duk_remove(ctx, -2);
        if (!loaded) {
            duk_pop(ctx);
            duk_push_string(ctx, "prelude");
            if (duk_pcompile_string_filename(ctx, DUK_COMPILE_EVAL, pagePrelude) != 0) {
                std::fprintf(stderr, "kit::web::Page: the prelude does not compile: %s\n",
                             duk_safe_to_string(ctx, -1));
                return false;
            }
        }
        // Evaluates the prelude, which leaves a function as its value. Nothing native is handed
        // over yet; that function is called further down with the object of natives.
        if (duk_pcall(ctx, 0) != 0) {
            std::fprintf(stderr, "kit::web::Page: the prelude does not run: %s\n",
                         duk_safe_to_string(ctx, -1));
            return false;
        }
        // [stash preludeFunction]
        const duk_idx_t n = duk_push_object(ctx);
        for (const auto& native : natives) {
            duk_push_c_function(ctx, native.function, native.arguments);
            duk_put_prop_string(ctx, n, native.name);
        }
        const char* panels[] = {"alert", "confirm", "prompt"};
        // The loop index becomes the magic number that panel() reads back, so the order of the
        // names must match its 0, 1, 2.
        for (int i = 0; i < 3; ++i) {
            duk_push_c_function(ctx, panel, 2);
            duk_set_magic(ctx, -1, i);
            duk_put_prop_string(ctx, n, panels[i]);
        }
        duk_get_prop_string(ctx, -3, "nodeProto");
        duk_put_prop_string(ctx, n, "nodeProto");
        duk_get_prop_string(ctx, -3, "docProto");
        duk_put_prop_string(ctx, n, "docProto");
        // Gives the prelude its natives and both prototypes as properties of one object, its
        // single argument. The stash and the result remain and are popped below.
        if (duk_pcall(ctx, 1) != 0) {
            std::fprintf(stderr, "kit::web::Page: the prelude fails: %s\n", duk_safe_to_string(ctx, -1));
            return false;
        }
        duk_pop_2(ctx);
        return true;
    }

    // Enters the heap in a global environment no page has run in: the spare one made ahead when
    // there is one, else one made now; then binds the page's document and browser facts to it.
    bool enterHeap() {
        auto& state = *heap->state_;
        if (!state.spare) {
            // Made on the spot, as the previous page's garbage would otherwise count against this one.
            collectGarbage(state);
            if (!makeSpare(state)) return false;
        }
        // From here on allocations are charged to this page and natives can find it through of(),
        // so this must precede the call of the start hook.
        state.page = this;
        ctx = state.spare;
        state.spare = nullptr;
        // The spare's blocks are this page's from now on.
        ++state.spareSerial;
        // The built window now counts against the page: with 1 MB of spare blocks, bytes -
        // spareBytes rises by 1 MB here although nothing was allocated.
        state.spareBytes = 0;
        duk_context* root = state.root;
        duk_push_heap_stash(root);
        duk_get_prop_string(root, -1, "spare");
        // The thread is stored under its new name before the old one is deleted, so that it stays
        // reachable throughout.
        duk_put_prop_string(root, -2, "page");
        duk_del_prop_string(root, -1, "spare");
        duk_pop(root);
        // Like the prelude, it is ours: it runs without the budget's clock but under its memory.
        duk_push_global_stash(ctx);
        duk_get_prop_string(ctx, -1, "hooks");
        duk_get_prop_string(ctx, -1, "start");
        const duk_idx_t info = duk_push_object(ctx);
        pushText(ctx, settings.userAgent);
        duk_put_prop_string(ctx, info, "userAgent");
        duk_push_int(ctx, settings.screenWidth);
        duk_put_prop_string(ctx, info, "screenWidth");
        duk_push_int(ctx, settings.screenHeight);
        duk_put_prop_string(ctx, info, "screenHeight");
        duk_push_int(ctx, settings.colorDepth);
        duk_put_prop_string(ctx, info, "colorDepth");
        pushText(ctx, settings.referrer);
        duk_put_prop_string(ctx, info, "referrer");
        // A failure makes the caller leave the heap again, and the page then goes on without
        // scripts.
        if (duk_pcall(ctx, 1) != 0) {
            std::fprintf(stderr, "kit::web::Page: the prelude fails: %s\n", duk_safe_to_string(ctx, -1));
            return false;
        }
        duk_pop_3(ctx);
        return true;
    }

    // Collects the garbage of pages that left the heap (their threads, global environments and the
    // cycles between them), if any.
    static void collectGarbage(ScriptHeap::State& state) {
        if (!state.collectionPending) return;
        // The flag saves a full collection when no page has left since the last one.
        state.collectionPending = false;
        // The resident page, if any, is set aside so that memory the collector needs is neither
        // charged to it nor refused.
        Impl* const resident = state.page;
        state.page = nullptr;
        duk_gc(state.root, 0);
        state.page = resident;
    }

    // Leaves the heap: the page's thread and global environment become unreachable, so that the
    // next page finds nothing of this one. The collection of what they leave behind waits for the
    // heap's next preparation (or for a page that has to make its environment on the spot): it
    // would otherwise come between a page's reply and the next page's first script.
    void leaveHeap() {
        // Harmless to call twice, as close() and the destructor do: once another page or none is
        // resident, there is nothing left to give up. Clearing ctx makes enqueue() refuse further
        // tasks.
        if (!heap || heap->state_->page != this) return;
        auto& state = *heap->state_;
        ctx = nullptr;
        duk_push_heap_stash(state.root);
        duk_del_prop_string(state.root, -1, "page");
        duk_pop(state.root);
        state.page = nullptr;
        state.collectionPending = true;
    }

    // Scripts the page's loader runs: classic scripts only (no modules, no data blocks).
    static bool isClassicScript(const Node* script) {
        // Without a type, the older language attribute decides by its beginning: JavaScript1.2
        // runs and VBScript does not, and with neither attribute the script runs. A type must
        // match one of the listed names exactly, so module is passed over.
        const std::string type = lowerASCII(script->attribute("type").value_or(""));
        if (type.empty())
            return !script->hasAttribute("language") ||
                   lowerASCII(*script->attribute("language")).find("javascript") == 0;
        return type == "text/javascript" || type == "application/javascript" ||
               type == "application/x-javascript" || type == "text/ecmascript" ||
               type == "application/ecmascript" || type == "text/jscript";
    }

    // Starts the next script and returns; that script's completion calls it again, so scripts run
    // one after another in list order even when one has to be fetched first.
    void continueLoad() {
        if (page->closed_) return;
        while (scriptIndex < scripts.size()) {
            // The index moves on before the script starts, so the next call begins behind it
            // whatever becomes of this one.
            Node* script = scripts[scriptIndex++];
            if (!isClassicScript(script)) continue;
            if (auto src = script->attribute("src")) {
                auto target = resolveURL(document().url(), *src);
                // An address that does not resolve skips the script, just as a failed fetch does
                // below; the page still finishes loading.
                if (!target) continue;
                std::weak_ptr<Page> weak = page->weak_from_this();
                const std::string name = *target;
                // The answer may come after the page is gone, hence the weak reference and the
                // test of closed_ before anything is touched.
                host->fetchScript(*target, [weak, name](std::optional<std::string> source) {
                    auto self = weak.lock();
                    if (!self || self->closed_) return;
                    auto& impl = *self->impl_;
                    if (!source) {
                        impl.continueLoad();
                        return;
                    }
                    impl.enqueue(
                        Task{[&impl, source = std::move(*source), name] { impl.runSource(source, name); },
                             [&impl] { impl.continueLoad(); }});
                });
                return;
            }
            // Inline scripts are named after the document, which is what their error messages then
            // show.
            const std::string name = document().url();
            enqueue(Task{[this, source = script->textContent(), name] { runSource(source, name); },
                         [this] { continueLoad(); }});
            return;
        }
        // Reached when no script is left. The two events are separate tasks, each with its own
        // time limit, and an error in the first does not keep the second from running.
        enqueue(Task{[this] { callHook("contentLoaded"); }, nullptr});
        enqueue(Task{[this] { callHook("load"); },
                     [this] {
                         // Cleared before the host hears of it, so that finishTask() can deliver
                         // the navigation held back during loading as soon as this returns.
                         loading = false;
                         page->loaded_ = true;
                         host->loadFinished();
                     }});
    }
};

}  // namespace korvanta::kit::web

// The engine's periodic check, with C linkage because C code calls it. A result of 1 makes the
// engine throw a time-out error, and since timeoutCheck() goes on answering true, catching that
// error does not let a script continue.
extern "C" int korvanta_duktape_timed_out(void* heapUserData) {
    // The heap that compiles the prelude has no page and no budget, nor has a heap between pages.
    if (!heapUserData) return 0;
    auto* page = static_cast<korvanta::kit::web::ScriptHeap::State*>(heapUserData)->page;
    return page && page->timeoutCheck() ? 1 : 0;
}

namespace korvanta::kit::web {

ScriptHeap::ScriptHeap() : state_(std::make_unique<State>()) {}

std::shared_ptr<ScriptHeap> ScriptHeap::make() {
    std::shared_ptr<ScriptHeap> heap(new ScriptHeap());
    State* state = heap->state_.get();
    // The state is the user data for all callbacks, which use it already while the heap is being
    // created; it must therefore exist before this call.
    state->root = duk_create_heap(&Page::Impl::allocate, &Page::Impl::reallocate, &Page::Impl::release, state,
                                  &fatalError);
    // The half-made object is released on return, and its destructor skips the engine that was not
    // created. Page::make() then builds a page without scripts.
    if (!state->root) return nullptr;
    // The prelude's functions, loaded once: every environment's prelude is a closure of them.
    const std::string& bytecode = preludeBytecode();
    if (!bytecode.empty()) {
        duk_push_heap_stash(state->root);
        void* buffer = duk_push_fixed_buffer(state->root, bytecode.size());
        std::memcpy(buffer, bytecode.data(), bytecode.size());
        // Turns the bytecode buffer on top of the stack into a function in its place, which is
        // then stored under the name runPrelude() looks for.
        duk_load_function(state->root);
        duk_put_prop_string(state->root, -2, "prelude");
        duk_pop(state->root);
    }
    return heap;
}

ScriptHeap::~ScriptHeap() {
    // Done before the members are destroyed: freeing the heap calls release() for each block, and
    // that writes to the state.
    if (state_->root) duk_destroy_heap(state_->root);
}

// Meant for the time between pages: it does the collection and builds the environment the next
// page would otherwise have to wait for. With nothing to collect and a spare at hand it does
// nothing.
void ScriptHeap::prepare() {
    auto& state = *state_;
    // The engine is not entered from outside a task that is under way or waits for a panel.
    if (state.fiber.isRunning() || state.fiber.isSuspended()) return;
    Page::Impl::collectGarbage(state);
    if (!state.spare) Page::Impl::makeSpare(state);
}

bool ScriptHeap::isInUse() const { return state_->page != nullptr; }

// What the budget sees: garbage not yet collected is included, the environment waiting for the
// next page is not.
size_t ScriptHeap::bytesInUse() const { return state_->bytes - state_->spareBytes; }

std::shared_ptr<Page> Page::make(std::unique_ptr<Document> document, PageHost& host, PageSettings settings,
                                 std::shared_ptr<ScriptHeap> heap) {
    std::shared_ptr<Page> page(new Page());
    page->document_ = std::move(document);
    page->impl_ = std::make_unique<Impl>();
    auto& impl = *page->impl_;
    impl.page = page.get();
    impl.host = &host;
    impl.settings = std::move(settings);
    // A heap holds one page at a time, so a busy or absent one is replaced by a heap of the page's
    // own. If that cannot be made either, ctx and fiber stay null.
    impl.heap = heap && !heap->isInUse() ? std::move(heap) : ScriptHeap::make();
    if (impl.heap) impl.fiber = &impl.heap->state_->fiber;
    // Without a heap, or with a prelude that fails, the page runs no script.
    if (impl.heap && !impl.enterHeap()) impl.leaveHeap();
    return page;
}

Page::~Page() {
    // Tasks, timers and a waiting script are ended while impl_ and the document still exist, since
    // unwinding the script uses both.
    close();
    if (impl_) impl_->leaveHeap();
}

void Page::load() {
    auto& impl = *impl_;
    // Loading happens once; calls during it or after it have no effect.
    if (closed_ || impl.loading || loaded_) return;
    // Without an engine there is nothing to run, so the host hears at once, inside this call, that
    // loading has finished.
    if (!impl.ctx) {
        loaded_ = true;
        impl.host->loadFinished();
        return;
    }
    impl.loading = true;
    impl.scripts = document_->elementsByTag("script");
    impl.scriptIndex = 0;
    impl.continueLoad();
}

void Page::evaluate(std::string source, std::function<void(ScriptResult)> completion) {
    auto& impl = *impl_;
    // The completion is called before evaluate() returns in this case; otherwise the script may
    // also run at once or wait behind other tasks.
    if (closed_ || !impl.ctx) {
        completion(ScriptResult{std::nullopt,
                                ScriptError{ScriptError::Kind::noPage, "The page has no script engine."}});
        return;
    }
    // Answers with noPage when the page closes before the script has run.
    struct Guard {
        std::function<void(ScriptResult)> completion;
        ~Guard() {
            if (completion)
                completion(ScriptResult{
                    std::nullopt,
                    ScriptError{ScriptError::Kind::noPage, "The page was closed before the script ran."}});
        }
    };
    // Shared with the task's `after`. If the task is dropped, by enqueue() or by close(), the last
    // reference goes with it and the guard's destructor answers, so the caller is not left
    // waiting.
    auto guard = std::make_shared<Guard>();
    guard->completion = std::move(completion);
    // Carries the outcome from the body on the fiber to the continuation on the main stack.
    auto result = std::make_shared<ScriptResult>();
    impl.enqueue(Impl::Task{[&impl, source = std::move(source), result] {
                                duk_context* c = impl.ctx;
                                const std::string text = toEngineText(source);
                                // Leaves exactly one value, the script's result or its error,
                                // popped at the end. An undefined result sets neither value nor
                                // error, which keeps it apart from null.
                                if (duk_peval_lstring(c, text.data(), text.size()) != 0) {
                                    result->error = impl.errorAtTop();
                                } else if (duk_is_undefined(c, -1)) {
                                } else if (duk_is_null(c, -1)) {
                                    result->value = nullptr;
                                } else if (duk_is_boolean(c, -1)) {
                                    result->value = bool(duk_get_boolean(c, -1));
                                } else if (duk_is_number(c, -1)) {
                                    result->value = double(duk_get_number(c, -1));
                                } else if (duk_is_string(c, -1)) {
                                    duk_size_t size = 0;
                                    const char* data = duk_get_lstring(c, -1, &size);
                                    // Copied out as UTF-8 while the string is still on the
                                    // engine's stack, since the pop below may free it.
                                    result->value = fromEngineText(data, size);
                                } else {
                                    result->error = ScriptError{
                                        ScriptError::Kind::unsupportedResult,
                                        "The script's value is of a type that cannot be handed over."};
                                }
                                duk_pop(c);
                            },
                            [result, guard] {
                                // Taken out of the guard before it is called, so that the guard,
                                // destroyed later, does not answer a second time.
                                auto completion = std::move(guard->completion);
                                guard->completion = nullptr;
                                completion(std::move(*result));
                            },
                            true});
}

void Page::click(Node* element) {
    if (!element) return;
    impl_->enqueue(Impl::Task{[this, element] { impl_->callHook("click", element); }, nullptr});
}

void Page::typeInto(Node* element, std::string value) {
    if (!element) return;
    // The text is owned by the closure, so the pointer given to callHook() stays valid even if the
    // task has to wait in the queue.
    impl_->enqueue(Impl::Task{
        [this, element, value = std::move(value)] { impl_->callHook("typed", element, &value); }, nullptr});
}

void Page::requestSubmit(Node* form) {
    if (!form || !form->is("form")) return;
    impl_->enqueue(Impl::Task{[this, form] { impl_->callHook("requestSubmit", form); }, nullptr});
}

bool Page::isWaitingForPanel() const {
    return impl_ && !closed_ && impl_->fiber && impl_->fiber->isSuspended();
}

bool Page::hasPendingTimers() const { return impl_ && !closed_ && !impl_->timers.empty(); }

void Page::close() {
    if (closed_ || !impl_) return;
    // Set first: the callbacks and the unwinding below can lead back into this page, where the
    // flag stops new tasks, host calls and a second close().
    closed_ = true;
    auto& impl = *impl_;
    // Cancelled before the map is cleared, as its values are the only handles to the host's
    // timers.
    for (auto& [id, cancel] : impl.timers) cancel();
    impl.timers.clear();
    // Destroys the waiting tasks unrun; evaluations among them answer with noPage from here.
    impl.tasks.clear();
    impl.pendingNavigation.reset();
    impl.pendingErrors.clear();
    // A task waiting for a panel is unwound: every panel and every instruction now throws.
    impl.aborting = true;
    while (impl.fiber && impl.fiber->isSuspended()) impl.fiber->resume();
    impl.inTask = false;
    // An evaluation that waited for a panel is dropped here, and its guard then tells the caller
    // that the page was closed.
    impl.currentAfter = nullptr;
    // Cleared a second time, because the unwound script may have added an error of its own on its
    // way out.
    impl.pendingErrors.clear();
    // Comes last, since the unwinding above still ran in the page's environment and needed its
    // ctx.
    impl.leaveHeap();
}

}  // namespace korvanta::kit::web

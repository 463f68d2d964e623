// The demo host app: a merchant's screen that opens a checkout for an order against the local gateway
// (or a given one), drives it with a script of customer actions and prints the one result it gets.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "GatewayKey.h"
#include "InputFile.h"
#include "JSONFile.h"
#include "LocalGateway.h"
#include "ScriptRunner.h"
#include "gateway/FileText.h"
#include "korvanta/Driver/KorvantaDriver.h"
#include "korvanta/Public/KorvantaCheckout.h"

namespace {

constexpr const char* usage =
    "Usage: korvanta-demo [--order FILE] [--origin URL [--ca FILE] [--public-key FILE] | --scenario FILE]\n"
    "                     [--upi-apps LIST] [--script FILE] [--snapshots] [--action-timeout SECONDS]\n"
    "                     [--camera FILE...] [--sms sent|cancelled|failed] [--hold] [--help]\n"
    "\n"
    "Starts the local gateway on this machine (unless --origin is given), opens a checkout for an order\n"
    "in the merchant's window, runs it against the gateway as far as it goes, prints what the\n"
    "first step shows and carries out customer actions, one a line, read from FILE or from standard\n"
    "input (with a prompt when standard input is a terminal):\n"
    "  tap ID-or-title         tap the front-most view with that identifier or button title\n"
    "  tap VIEW/ID             tap ID inside the view VIEW\n"
    "  tap LIST#ROW/ID         tap ID inside row ROW (from 0) of a table or collection\n"
    "  type ID text            type into a text field, key by key, through its rules\n"
    "  clear ID                empty a text field\n"
    "  select ID row           tap a row of a table (section 0)\n"
    "  select ID section row\n"
    "  alert BUTTON-TITLE      tap a button of the alert in front\n"
    "  wait SECONDS            let time pass while the app runs\n"
    "  snapshot                print what the screen shows\n"
    "  reveal ID               show a hidden view, such as quivoUPIHolderView, once the requests\n"
    "                          in flight have ended (a test aid of this host)\n"
    "  help                    list these actions\n"
    "  quit, exit              end the session\n"
    "Lines starting with # are comments. tap, type, clear and select wait, as a person would, until\n"
    "their view is on screen, not covered by another that takes touches (the loading overlay) and\n"
    "takes the action (a button enabled), up to the action time-out. At the end the demo waits for\n"
    "the requests in flight.\n"
    "\n"
    "Options:\n"
    "  --order FILE    the order: a JSON object of order fields (accessCode, currency, amount,\n"
    "                  trackingId, requestHash, paymentEnvironment, paymentType, ignorePaymentType,\n"
    "                  customerId, displayPromo, promoCode, skuCode, appColor, fontColor,\n"
    "                  displayDialog, and siInfo with siType, siAmount, siMerchantRefNo,\n"
    "                  siSetupAmount, siBillCycle, siFrequencyNo, siFrequencyType, siUPIMandate,\n"
    "                  siUPIDebitRule, siStartDate, siEndDate), each a text; a sample order by default\n"
    "  --origin URL    talk to the gateway at URL (such as https://127.0.0.1:8443) and start none;\n"
    "                  no merchant logo or app icon is loaded then (the local gateway serves them)\n"
    "  --ca FILE       trust the certificate authorities in FILE (PEM, at least one certificate)\n"
    "                  for that gateway\n"
    "  --public-key FILE  encrypt card fields with the RSA public key in FILE (PEM) for that\n"
    "                  gateway (the built-in key by default); the local gateway brings its own\n"
    "  --scenario FILE lay the scenario document FILE over the local gateway's replies (such as\n"
    "                  tools/gateway/scenarios/upi/apps-and-ids.json); given again, each document is\n"
    "                  laid over the ones before it\n"
    "  --upi-apps LIST the URL schemes of UPI apps this host declares, separated by \",\"; a scheme\n"
    "                  starting with \"-\" is declared but its app is not installed; an empty LIST\n"
    "                  declares none (default: gpay,phonepe,bhim,-paytmmp)\n"
    "  --script FILE   read the actions from FILE\n"
    "  --snapshots     print a snapshot after every action\n"
    "  --action-timeout SECONDS  how long tap, type, clear and select wait for their view (10)\n"
    "  --camera FILE...  the pictures (PNG or JPEG) the card scanner's camera sees, in turn; the\n"
    "                  host then declares its use of the camera, which offers the card scanner\n"
    "  --sms OUTCOME   the host composes text messages, and the customer leaves each one so: sent,\n"
    "                  cancelled or failed; without it the host cannot send texts\n"
    "  --hold          at the end of a --script run, once its requests have ended, print \"HELD\"\n"
    "                  and the process id and wait until standard input closes (a test aid: the\n"
    "                  process can be inspected as it stands after its result)\n"
    "  --help          print this text\n"
    "\n"
    "The checkout's result is printed as one line, \"RESULT\" and its JSON (null when absent); every\n"
    "URL the checkout hands to the system to open as one line, \"OPEN\" and the URL; every text message\n"
    "it composes (with --sms) as one line, \"SMS\" and {\"recipients\": [...], \"body\": \"...\"}.\n"
    "A line that cannot be carried out is reported as \"line N: reason\" on standard error and ends\n"
    "the run with exit status 1 (at a terminal the session goes on). Bad options exit with 2, and so\n"
    "does a file of the options above that cannot be used: each is read whole before any request, so\n"
    "one that is missing, unreadable, a folder, a FIFO or a device, or larger than its bound (8 MB; a\n"
    "key 64 KB, a picture 64 MB), an order or scenario that is not its JSON, a CA file without a PEM\n"
    "certificate or a key file without an RSA public key is named with the reason.\n";

// The bound of a camera picture, as the kit reads one.
constexpr size_t maximumPictureBytes = size_t{64} * 1024 * 1024;

// The merchant's side of the checkout: prints the result it is handed.
class DemoHost : public korvanta::KorvantaDelegate {
  public:
    void onTransactionResponse(const std::optional<nlohmann::json>& response) override {
        answered = true;
        std::cout << korvanta::host::resultLine(response ? *response : nlohmann::json(nullptr)) << std::endl;
    }
    bool answered = false;
};

korvanta::KorvantaOrder sampleOrder() {
    return korvanta::KorvantaOrder("AVAB00KC00AA11ABAA", "INR", "100.00", "310009876543", "4f2a9c1e", "UAT",
                                   "all", "", "demo-customer", "YES", "", "", std::nullopt, "#1F46BD",
                                   "#FFFFFF", "NO");
}

// Reads the text fields of `object` named in `fields` into `target`; any other key, or a value that
// is not a text (null counts as absent), is an error.
template <typename T>
bool readFields(const nlohmann::json& object, T& target,
                const std::vector<std::pair<std::string, std::optional<std::string> T::*>>& fields,
                const std::string& where, std::string& error) {
    if (!object.is_object()) {
        error = where + " is not a JSON object";
        return false;
    }
    // Named references, not a structured binding: clang 14 cannot capture those in lambdas.
    for (const auto& item : object.items()) {
        const std::string& key = item.key();
        const auto& value = item.value();
        auto field =
            std::find_if(fields.begin(), fields.end(), [&](const auto& f) { return f.first == key; });
        if (field == fields.end()) {
            error = where;
            error.append(": unknown field '").append(key).append("'");
            return false;
        }
        if (value.is_null()) {
            target.*(field->second) = std::nullopt;
        } else if (value.is_string()) {
            target.*(field->second) = value.template get<std::string>();
        } else {
            error = where;
            error.append(": '").append(key).append("' is not a text");
            return false;
        }
    }
    return true;
}

// The order of an --order file: the fields it names, every other field absent.
std::optional<korvanta::KorvantaOrder> readOrder(const std::string& path, std::string& error) {
    using korvanta::KorvantaOrder;
    using korvanta::SIInfo;
    const auto document = korvanta::host::readJSONFile(path, error);
    if (!document) return std::nullopt;
    KorvantaOrder order;
    nlohmann::json fields = document->is_object() ? *document : nlohmann::json();
    std::optional<nlohmann::json> siInfo;
    if (fields.is_object() && fields.contains("siInfo")) {
        siInfo = fields["siInfo"];
        fields.erase("siInfo");
    }
    if (!readFields<KorvantaOrder>(fields, order,
                                   {{"accessCode", &KorvantaOrder::accessCode},
                                    {"currency", &KorvantaOrder::currency},
                                    {"amount", &KorvantaOrder::amount},
                                    {"trackingId", &KorvantaOrder::trackingId},
                                    {"requestHash", &KorvantaOrder::requestHash},
                                    {"paymentEnvironment", &KorvantaOrder::paymentEnvironment},
                                    {"paymentType", &KorvantaOrder::paymentType},
                                    {"ignorePaymentType", &KorvantaOrder::ignorePaymentType},
                                    {"customerId", &KorvantaOrder::customerId},
                                    {"displayPromo", &KorvantaOrder::displayPromo},
                                    {"promoCode", &KorvantaOrder::promoCode},
                                    {"skuCode", &KorvantaOrder::skuCode},
                                    {"appColor", &KorvantaOrder::appColor},
                                    {"fontColor", &KorvantaOrder::fontColor},
                                    {"displayDialog", &KorvantaOrder::displayDialog}},
                                   path, error))
        return std::nullopt;
    if (siInfo && !siInfo->is_null()) {
        SIInfo si;
        if (!readFields<SIInfo>(*siInfo, si,
                                {{"siType", &SIInfo::siType},
                                 {"siAmount", &SIInfo::siAmount},
                                 {"siMerchantRefNo", &SIInfo::siMerchantRefNo},
                                 {"siSetupAmount", &SIInfo::siSetupAmount},
                                 {"siBillCycle", &SIInfo::siBillCycle},
                                 {"siFrequencyNo", &SIInfo::siFrequencyNo},
                                 {"siFrequencyType", &SIInfo::siFrequencyType},
                                 {"siUPIMandate", &SIInfo::siUPIMandate},
                                 {"siUPIDebitRule", &SIInfo::siUPIDebitRule},
                                 {"siStartDate", &SIInfo::siStartDate},
                                 {"siEndDate", &SIInfo::siEndDate}},
                                path + " siInfo", error))
            return std::nullopt;
        order.siInfo = si;
    }
    return order;
}

// Declares the UPI apps of --upi-apps to the platform: "gpay" can be opened, "-bhim" is declared
// but not installed. False when an entry is no URL scheme.
bool declareUPIApps(std::string_view list) {
    std::vector<std::pair<std::string, bool>> schemes;
    size_t start = 0;
    while (start <= list.size() && !list.empty()) {
        size_t end = list.find(',', start);
        if (end == std::string_view::npos) end = list.size();
        std::string_view entry = list.substr(start, end - start);
        const bool installed = !entry.starts_with('-');
        if (!installed) entry.remove_prefix(1);
        if (entry.ends_with("://")) entry.remove_suffix(3);
        const bool valid =
            !entry.empty() && std::isalpha(static_cast<unsigned char>(entry.front())) &&
            std::all_of(entry.begin(), entry.end(), [](char c) {
                return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
            });
        if (!valid) return false;
        schemes.emplace_back(std::string(entry), installed);
        start = end + 1;
    }
    for (const auto& [scheme, installed] : schemes) korvanta::declareURLScheme(scheme, installed);
    return true;
}

// Waits, with the app as the script left it, until standard input reaches its end. The main queue
// runs out first, so that nothing the run had queued is still to come.
void holdUntilInputCloses() {
    korvanta::runMainQueueUntilIdle();
    std::cout << "HELD " << ::getpid() << std::endl;
    char byte = 0;
    while (::read(STDIN_FILENO, &byte, 1) > 0) {
    }
}

}  // namespace

// An exception that escapes ends the demo through std::terminate, which its callers see as a crash.
int main(int argc, char** argv) {  // NOLINT(bugprone-exception-escape)
    using namespace korvanta;
    std::string scriptPath;
    std::string orderPath;
    std::string origin;
    std::string caFile;
    std::string publicKeyFile;
    std::vector<std::string> scenarioPaths;
    std::vector<std::string> cameraPictures;
    std::string upiApps = "gpay,phonepe,bhim,-paytmmp";
    std::optional<TextMessageOutcome> smsOutcome;
    bool snapshots = false;
    bool hold = false;
    double actionTimeout = 10;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << usage;
            return 0;
        } else if (arg == "--snapshots") {
            snapshots = true;
        } else if (arg == "--hold") {
            hold = true;
        } else if (arg == "--action-timeout" && i + 1 < argc) {
            const std::string_view value = argv[++i];
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), actionTimeout,
                                             std::chars_format::fixed);
            if (ec != std::errc() || end != value.data() + value.size() || !(actionTimeout >= 0) ||
                actionTimeout > 3600) {
                std::cerr << "korvanta-demo: --action-timeout takes seconds from 0 to 3600\n";
                return 2;
            }
        } else if (arg == "--script" && i + 1 < argc) {
            scriptPath = argv[++i];
        } else if (arg == "--order" && i + 1 < argc) {
            orderPath = argv[++i];
        } else if (arg == "--origin" && i + 1 < argc) {
            origin = argv[++i];
        } else if (arg == "--ca" && i + 1 < argc) {
            caFile = argv[++i];
        } else if (arg == "--public-key" && i + 1 < argc) {
            publicKeyFile = argv[++i];
        } else if (arg == "--scenario" && i + 1 < argc) {
            scenarioPaths.emplace_back(argv[++i]);
        } else if (arg == "--sms" && i + 1 < argc) {
            const std::string_view value = argv[++i];
            if (value == "sent")
                smsOutcome = TextMessageOutcome::sent;
            else if (value == "cancelled")
                smsOutcome = TextMessageOutcome::cancelled;
            else if (value == "failed")
                smsOutcome = TextMessageOutcome::failed;
            else {
                std::cerr << "korvanta-demo: --sms takes sent, cancelled or failed\n";
                return 2;
            }
        } else if (arg == "--upi-apps" && i + 1 < argc) {
            upiApps = argv[++i];
        } else if (arg == "--camera" && i + 1 < argc && argv[i + 1][0] != '-') {
            cameraPictures.clear();
            while (i + 1 < argc && argv[i + 1][0] != '-') cameraPictures.emplace_back(argv[++i]);
        } else {
            std::cerr << "korvanta-demo: unknown or incomplete option '" << arg << "'\n\n" << usage;
            return 2;
        }
    }
    if (hold && scriptPath.empty()) {
        std::cerr << "korvanta-demo: --hold goes with --script\n";
        return 2;
    }
    if (!caFile.empty() && origin.empty()) {
        std::cerr << "korvanta-demo: --ca goes with --origin (the local gateway brings its own)\n";
        return 2;
    }
    if (!publicKeyFile.empty() && origin.empty()) {
        std::cerr << "korvanta-demo: --public-key goes with --origin (the local gateway brings its own)\n";
        return 2;
    }
    if (!scenarioPaths.empty() && !origin.empty()) {
        std::cerr << "korvanta-demo: --scenario is for the local gateway, not one given by --origin\n";
        return 2;
    }

    // Every file an option names is read whole now, before the gateway starts or any request goes
    // out: one that cannot be used (no regular file, a failed read, not what it should hold) ends the
    // run here, named with the reason, rather than as a request that fails or a run that waits.
    std::string error;
    const auto refuse = [&error](std::string_view what) {
        std::cerr << "korvanta-demo: " << what << error << '\n';
        return 2;
    };
    KorvantaOrder order = sampleOrder();
    if (!orderPath.empty()) {
        auto read = readOrder(orderPath, error);
        if (!read) return refuse("");
        order = std::move(*read);
    }
    std::vector<std::string> scenarios;
    for (const auto& scenarioPath : scenarioPaths) {
        auto text = gateway::readFileText(scenarioPath, error);
        if (!text) return refuse("");
        scenarios.push_back(std::move(*text));
    }
    std::optional<std::istringstream> script;
    if (!scriptPath.empty()) {
        auto text = gateway::readFileText(scriptPath, error);
        if (!text) return refuse("the script ");
        script.emplace(std::move(*text));
    }
    // libcurl would only find a bad CA file at the first request, and fail it as it fails an
    // untrusted gateway, naming nothing.
    if (!caFile.empty() && !host::checkGatewayCAFile(caFile, error)) return refuse("the CA file ");
    std::optional<std::string> publicKey;
    if (!publicKeyFile.empty()) {
        publicKey = host::readGatewayPublicKey(publicKeyFile, error);
        if (!publicKey) return refuse("");
    }
    // The scanner reads its pictures only when it opens, long after the first request.
    for (const auto& picture : cameraPictures)
        if (!gateway::readFileText(picture, error, maximumPictureBytes)) return refuse("the camera picture ");
    // The host also declares its use of the camera, without which no scanner is offered.
    if (!cameraPictures.empty()) setCameraPictures(std::move(cameraPictures));
    // The gateway every environment of the checkout talks to: the given one, or a local one that
    // lives as long as the run.
    std::unique_ptr<host::LocalGateway> localGateway;
    if (origin.empty()) {
        localGateway = host::makeLocalGateway(error);
        if (!localGateway) {
            std::cerr << "korvanta-demo: the local gateway did not start: " << error << '\n';
            return 1;
        }
    }
    for (size_t i = 0; i < scenarios.size(); ++i) {
        if (!localGateway->applyScenario(scenarios[i], error)) {
            std::cerr << "korvanta-demo: " << scenarioPaths[i] << ": " << error << '\n';
            return 2;
        }
    }
    if (!declareUPIApps(upiApps)) {
        std::cerr << "korvanta-demo: --upi-apps takes URL schemes separated by \",\", such as gpay,-bhim\n";
        return 2;
    }

    if (localGateway) {
        if (!localGateway->start(error)) {
            std::cerr << "korvanta-demo: the local gateway did not start: " << error << '\n';
            return 1;
        }
        origin = localGateway->origin();
        caFile = localGateway->caFile();
        // It is the image store of merchant logos and the app-store search of UPI app icons too.
        setImageStoreOrigin(origin);
        setAppIconSearchHost(origin.substr(std::string_view("https://").size()));
        // Card fields the local gateway can decrypt, and so check.
        publicKey = localGateway->cardPublicKeyPEM();
        if (publicKey->empty()) {
            std::cerr << "korvanta-demo: the local gateway has no card key\n";
            return 1;
        }
    }
    for (auto environment : {PaymentEnvironment::production, PaymentEnvironment::uat, PaymentEnvironment::qa})
        setEnvironmentOrigin(environment, origin);
    setGatewayCAFile(caFile);
    if (publicKey) setGatewayPublicKeyPEM(*publicKey);

    setOpenURLHandler([](const std::string& url) { std::cout << host::openLine(url) + '\n' << std::flush; });
    if (smsOutcome) {
        setTextMessageSender([outcome = *smsOutcome](const std::vector<std::string>& recipients,
                                                     const std::string& body, auto finish) {
            const nlohmann::json line = {{"recipients", recipients}, {"body", body}};
            std::cout << "SMS " + line.dump() + '\n' << std::flush;
            finish(outcome);
        });
    }

    // Each run keeps its user defaults and keychain in a folder of its own, removed at the end, so
    // that what one run registered (an in-app UPI token, kept lists) does not steer the next.
    // Under TMPDIR when it names a folder, as the framework's own temporary files are: a run ended by
    // a signal leaves it where a clean-up of that folder finds it.
    std::string storeTemplate = "/tmp";
    if (const char* tmpdir = std::getenv("TMPDIR"); tmpdir && *tmpdir) {
        std::error_code ec;
        if (std::filesystem::is_directory(tmpdir, ec)) storeTemplate = tmpdir;
    }
    storeTemplate += "/korvanta-demo-store-XXXXXX";
    const char* storeFolder = ::mkdtemp(storeTemplate.data());
    if (!storeFolder) {
        std::cerr << "korvanta-demo: cannot make a folder for the app's stores\n";
        return 1;
    }
    struct StoreFolder {
        std::filesystem::path path;
        ~StoreFolder() {
            setAppStorageFolder("");
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } stores{storeFolder};
    setAppStorageFolder(stores.path.string());

    // The merchant's window, its own empty screen at the root.
    KorvantaWindow window;
    runMainQueueUntilIdle();

    // The checkout holds its host weakly: the host lives as long as the run.
    auto demoHost = std::make_shared<DemoHost>();
    window.present(makeKorvantaViewController(order, demoHost));
    // As far as the checkout goes by itself: its first step (the countdown starts with it) or its end.
    KorvantaDriver driver(window);
    driver.waitUntilStarted(60);
    std::cout << driver.describe() << std::flush;

    host::ScriptRunner runner(std::cout, std::cerr);
    runner.setSnapshotAfterEachAction(snapshots);
    runner.setActionTimeout(actionTimeout);
    runner.setExplainTimeouts(true);
    if (script) {
        const int status = runner.runScript(*script);
        if (hold) holdUntilInputCloses();
        return status;
    }
    if (isatty(STDIN_FILENO)) {
        std::cout << "\nThe checkout above runs against " << origin
                  << ". Act as the customer, one action a line (help lists them, quit ends);\n"
                     "for example: select tableView 0, type cardNumberTF 4111111111111111, tap payBtn.\n";
        return runner.runInteractive(std::cin);
    }
    // Not through std::cin, which would take a read that fails for the end of the script.
    host::DescriptorBuffer input(STDIN_FILENO);
    std::istream in(&input);
    in.tie(&std::cout);  // what the run printed is out before it waits for the next line
    const int status = runner.runScript(in);
    if (input.failure() != 0)
        std::cerr << "korvanta-demo: standard input cannot be read: " << std::strerror(input.failure())
                  << '\n';
    return status;
}

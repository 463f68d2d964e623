// KRVUtilities: bundle images, the image cache and remote image loads.
#include "korvanta/Toolkit/KRVUtilities.h"

#include "kit/Strings.h"

namespace korvanta {

std::optional<std::string> KRVUtilities::imagePath(std::string_view, std::string_view) { return std::nullopt; }

std::optional<std::string> KRVUtilities::cachedImagePath(std::string_view) { return std::nullopt; }

std::filesystem::path KRVUtilities::cacheFile(std::string_view) { return {}; }

kit::Image KRVUtilities::image(const std::optional<std::string>&, const std::optional<std::string>&,
                               kit::RenderingMode) {
    return kit::Image();
}

bool KRVUtilities::equalsIgnoringCase(std::string_view a, std::string_view b) {
    return kit::caseInsensitiveEquals(kit::trimmed(a), kit::trimmed(b));
}

void KRVUtilities::setAppStoreSearchHost(std::optional<std::string>) {}

std::optional<std::string> KRVUtilities::appStoreSearchHost() { return std::nullopt; }

void KRVUtilities::setImageSession(std::shared_ptr<kit::URLSession>) {}

std::shared_ptr<kit::URLSession> KRVUtilities::imageSession() { return kit::URLSession::shared(); }

void loadImage(const std::shared_ptr<kit::ImageView>&, std::string_view, std::optional<kit::Image>) {}

void loadAppIcon(const std::shared_ptr<kit::ImageView>&, std::string_view, std::optional<kit::Image>) {}

void downloadImage(std::string_view, const std::filesystem::path&, std::function<void(std::optional<std::string>)>) {}

}  // namespace korvanta

// LanguageViewController: the language picker.
#include "korvanta/Toolkit/LanguageViewController.h"

#include "kit/Storyboard.h"

namespace korvanta {

LanguageViewController::LanguageViewController()
    : languageList{"English", "বাংলা", "हिंदी", "मराठी", "ગુજરાતી", "தமிழ்", "తెలుగు", "ಕನ್ನಡ"},
      languageDict{{"English", LanguageCode::english}, {"বাংলা", LanguageCode::bangla},
                   {"हिंदी", LanguageCode::hindi},     {"मराठी", LanguageCode::marathi},
                   {"ગુજરાતી", LanguageCode::gujarati}, {"தமிழ்", LanguageCode::tamil},
                   {"తెలుగు", LanguageCode::telugu},    {"ಕನ್ನಡ", LanguageCode::kannada}} {}

void LanguageViewController::registerInStoryboard() {
    kit::Storyboard::registerFactory(storyboardName, storyboardIdentifier,
                                     [] { return std::make_shared<LanguageViewController>(); });
}

void LanguageViewController::applyTheme() {}

void LanguageViewController::closeController() {
    if (auto d = delegate.lock()) d->closeLanguageView();
}

void LanguageViewController::updateTableHeight() {}

void LanguageViewController::actionForCloseBtn() { closeController(); }

void LanguageViewController::didTapToCloseController() { closeController(); }

void LanguageViewController::loadView() { kit::ViewController::loadView(); }

void LanguageViewController::viewDidLoad() { applyTheme(); }

void LanguageViewController::viewWillLayoutSubviews() {}

}  // namespace korvanta

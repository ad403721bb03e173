#pragma once

// Keys of the settings store, each with the meaning and default its readers give it.
namespace SettingsKeys {
inline constexpr const char* IncludeEnglish = "IncludeEnglish";
inline constexpr const char* SearchFrom = "SearchFrom";
inline constexpr const char* IncludeConjugations = "IncludeConjugations";
inline constexpr const char* SortByLang = "SortByLang";
inline constexpr const char* ShowTranslated = "ShowTranslated";
inline constexpr const char* translation_language = "translation_language";
inline constexpr const char* audio_speed = "audio_speed";
inline constexpr const char* UseHistory = "UseHistory";
inline constexpr const char* analytics_collection_enabled = "analytics_collection_enabled";
inline constexpr const char* installed_version = "installed_version";
inline constexpr const char* number_of_verbs_viewed = "number_of_verbs_viewed";
inline constexpr const char* asked_for_review = "asked_for_review";
inline constexpr const char* time_audio_warning = "time_audio_warning";
inline constexpr const char* audio_version = "audio_version";
// Addresses and tokens of the maker's web links (store, website, contact page); absent,
// the information property list's value of the same key.
inline constexpr const char* store_address = "store_address";
inline constexpr const char* affiliate_token = "affiliate_token";
inline constexpr const char* website_address = "website_address";
inline constexpr const char* contact_address = "contact_address";
} // namespace SettingsKeys

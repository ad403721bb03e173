/*
 * Picks a voice for a language code by ranking every language of every voice the engine lists.
 * Codes and tags are compared in one lowered form with dashes, and the tag of the chosen voice is
 * put back into platform style. The engine's list is fetched on the first lookup and kept for
 * later ones.
 */
#include "kit/media/SpeechSynthesisVoice.h"

#include "kit/foundation/Locale.h"
#include "kit/media/detail/MediaLibrary.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <tuple>

namespace kit {

namespace {

std::string lowered(std::string text) {
    // The cast matters: tolower is undefined for a negative char, which a non-ASCII byte can be.
    for (char& c : text)
        c = c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// "fr-fr" as the platform writes it, "fr-FR": a two-letter region in capitals.
std::string languageTag(const std::string& engineTag) {
    std::string tag = lowered(engineTag);
    const auto dash = tag.find('-');
    if (dash != std::string::npos) {
        const auto end = tag.find('-', dash + 1);
        // Length of the second part alone: "en-gb-scotland" gives 2 and becomes "en-GB-scotland",
        // while "zh-hans" gives 4 and stays lower case.
        const auto length = (end == std::string::npos ? tag.size() : end) - dash - 1;
        if (length == 2)
            for (std::size_t i = dash + 1; i <= dash + 2; ++i)
                tag[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(tag[i])));
    }
    return tag;
}

// The engine's list, read once: asking again would wait for the engine while it speaks.
const std::vector<VoiceDescription>& engineVoices() {
    static std::mutex mutex;
    static std::vector<VoiceDescription> voices;
    static bool read = false;
    std::lock_guard lock(mutex);
    if (!read) {
        if (MediaBackend* backend = MediaLibrary::backend())
            voices = backend->voices();
        // An empty list is not taken as final, so the next lookup asks the engine again.
        read = !voices.empty();
    }
    return voices;
}

} // namespace

std::optional<SpeechSynthesisVoice> SpeechSynthesisVoice::voiceWithLanguage(const std::string& languageCode) {
    const std::string wanted = lowered(languageCode);
    if (wanted.empty())
        return std::nullopt;
    // Only a bare code may fall back to a region: "fr" can match "fr-be", but "fr-ca" matches
    // nothing except "fr-ca".
    const bool bare = wanted.find('-') == std::string::npos;
    // Best first: the exact tag, then the language's home region, then any region of it; then
    // the engine's priority, then the engine's order.
    std::optional<std::tuple<int, int, std::size_t>> best;
    std::optional<SpeechSynthesisVoice> chosen;
    const auto& voices = engineVoices();
    for (std::size_t i = 0; i < voices.size(); ++i) {
        for (const auto& language : voices[i].languages) {
            const std::string tag = lowered(language.tag);
            int match = -1;
            if (tag == wanted)
                match = 0;
            else if (bare && tag == wanted + "-" + wanted)
                match = 1;
            else if (bare && tag.starts_with(wanted + "-"))
                match = 2;
            if (match < 0)
                continue;
            // Tuples compare from the left and the lowest wins: for "fr", a "fr-fr" voice at (1,
            // 5, 9) beats a "fr-be" voice at (2, 1, 0).
            const auto rank = std::make_tuple(match, language.priority, i);
            if (!best || rank < *best) {
                best = rank;
                // The language given is the first the voice lists, which need not be the one that
                // matched.
                chosen = SpeechSynthesisVoice(voices[i].identifier, voices[i].name,
                                              languageTag(voices[i].languages.front().tag));
            }
        }
    }
    return chosen;
}

std::string SpeechSynthesisVoice::currentLanguageCode() {
    const auto languages = Locale::preferredLanguages();
    return languages.empty() || languages.front().empty() ? "en" : languages.front();
}

} // namespace kit

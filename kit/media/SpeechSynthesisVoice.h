#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kit {

// A voice of the speech synthesizer, found by language. Looking voices up loads the speech
// engine on first use.
class SpeechSynthesisVoice {
public:
    SpeechSynthesisVoice(std::string identifier, std::string name, std::string language)
        : identifier_(std::move(identifier)), name_(std::move(name)), language_(std::move(language)) {}

    // The voice for a language code such as "fr" or "fr-FR" (case and "_" or "-" do not
    // matter): one whose language is exactly that, else, for a bare language, the one of its
    // home region ("fr-FR"), else the engine's first choice for it. Nothing when no voice
    // speaks the language or the engine cannot be loaded.
    static std::optional<SpeechSynthesisVoice> voiceWithLanguage(const std::string& languageCode);
    // The language of the user's first preferred language ("en" when there is none): the
    // language of the voice that speaks an utterance that names no voice.
    static std::string currentLanguageCode();

    // Its display name and its main language as a language tag ("fr-FR").
    const std::string& name() const { return name_; }
    const std::string& language() const { return language_; }

    bool operator==(const SpeechSynthesisVoice&) const = default;

private:
    // The engine's name for the voice ("roa/fr").
    const std::string& identifier() const { return identifier_; }
    friend class SpeechSynthesizer;

    std::string identifier_;
    std::string name_;
    std::string language_;
};

} // namespace kit

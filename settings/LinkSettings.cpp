#include "settings/LinkSettings.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/UserDefaults.h"

std::string LinkSettings::value(const std::string& key) {
    if (auto setting = kit::UserDefaults::standard().stringForKey(key))
        return *setting;
    if (auto* fallback = kit::Bundle::main().objectForInfoDictionaryKey(key))
        if (auto* text = fallback->asString())
            return *text;
    return "";
}

#include "kit/media/detail/SpeechReading.h"

#include <QString>
#include <QStringView>

#include <algorithm>
#include <array>

namespace kit {

namespace {

bool isFrench(std::string_view language) {
    const auto lower = [](char c) { return static_cast<char>(c | 0x20); };
    return language.size() >= 2 && lower(language[0]) == 'f' && lower(language[1]) == 'r' &&
           (language.size() == 2 || language[2] == '-' || language[2] == '_');
}

// The marks of the feminine and the plural, as they follow the letters of a word.
constexpr std::array<QStringView, 3> genderAndNumberMarks = {u"(e)", u"(es)", u"(s)"};

qsizetype markLengthAt(QStringView text, qsizetype at) {
    if (at == 0 || !text[at - 1].isLetter())
        return 0;
    for (QStringView mark : genderAndNumberMarks)
        if (text.sliced(at).startsWith(mark))
            return mark.size();
    return 0;
}

} // namespace

SpeechReading::SpeechReading(std::string_view text, std::string_view language) : text_(text) {
    if (!isFrench(language) || text.find('(') == std::string_view::npos)
        return;
    const QString original = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    QString reading;
    reading.reserve(original.size());
    std::vector<int> origins;
    for (qsizetype i = 0; i < original.size();) {
        if (const qsizetype mark = original[i] == u'(' ? markLengthAt(original, i) : 0) {
            i += mark;
            continue;
        }
        reading.append(original[i]);
        origins.push_back(static_cast<int>(i));
        ++i;
    }
    if (reading.size() == original.size())
        return;
    origins.push_back(static_cast<int>(original.size()));
    text_ = reading.toStdString();
    origins_ = std::move(origins);
}

SpeechRange SpeechReading::originalRange(SpeechRange reading) const {
    if (origins_.empty())
        return reading;
    const auto originOf = [this](int unit) {
        return origins_[static_cast<std::size_t>(std::clamp(unit, 0, static_cast<int>(origins_.size()) - 1))];
    };
    // A left-out mark follows a letter: the range that ends just before it takes it in, as the
    // rest of its word.
    const int location = originOf(reading.location);
    return {location, originOf(reading.location + reading.length) - location};
}

} // namespace kit

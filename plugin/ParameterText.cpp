#include "plugin/ParameterText.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Equal but for letter case, after any spaces around `text`.
bool sameWord(const char* text, const char* word)
{
    while (*text == ' ') ++text;
    for (; *word != '\0'; ++text, ++word)
        if (std::tolower(static_cast<unsigned char>(*text)) != std::tolower(static_cast<unsigned char>(*word)))
            return false;
    while (*text == ' ') ++text;
    return *text == '\0';
}

}  // namespace

const char* switchWord(int32_t parameter, int32_t position)
{
    for (const SwitchWord& entry : kSwitchWords)
        if (entry.parameter == parameter && entry.position == position) return entry.word;
    return nullptr;
}

int32_t switchPosition(int32_t parameter, double value)
{
    const int32_t steps = kParameterInfo[parameter].steps;
    return static_cast<int32_t>(std::lround(sanitizeParameter(parameter, value) * steps));
}

void formatValueText(int32_t parameter, double value, char* buffer, size_t bufferSize)
{
    if (kParameterInfo[parameter].steps != 0) {
        const char* word = switchWord(parameter, switchPosition(parameter, value));
        std::snprintf(buffer, bufferSize, "%s", word != nullptr ? word : "");
        return;
    }
    std::snprintf(buffer, bufferSize, "%.*f", kValueTextDecimals, plainFromNormalized(parameter, clampUnit(value)));
}

void formatValueWithUnit(int32_t parameter, double value, char* buffer, size_t bufferSize)
{
    char number[64];
    formatValueText(parameter, value, number, sizeof number);
    if (kParameterInfo[parameter].steps != 0)
        std::snprintf(buffer, bufferSize, "%s", number);
    else
        std::snprintf(buffer, bufferSize, "%s %s", number, kParameterInfo[parameter].unit);
}

bool readPlainNumber(const char* text, double& number)
{
    char* end = nullptr;
    const double x = std::strtod(text, &end);
    if (end == text || !std::isfinite(x)) return false;
    number = x;
    return true;
}

bool readValueText(int32_t parameter, const char* text, double& value)
{
    if (text == nullptr || !isParameterIndex(parameter)) return false;
    for (const SwitchWord& entry : kSwitchWords) {
        if (entry.parameter != parameter || !sameWord(text, entry.word)) continue;
        value = static_cast<double>(entry.position) / kParameterInfo[parameter].steps;
        return true;
    }
    double plain = 0.0;
    if (!readPlainNumber(text, plain)) return false;
    value = sanitizeParameter(parameter, normalizedFromPlain(parameter, plain));
    return true;
}

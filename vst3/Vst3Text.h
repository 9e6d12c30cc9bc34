#pragma once
// VST3 texts are UTF-16. Ours are ASCII, so widening is a copy; a host's
// text is narrowed for our readers, with anything beyond ASCII as '?'.

#include <cstddef>

#include "vst3/Vst3Abi.h"

// Into a String128: at most 127 characters, then zeros through the field.
inline void copyToString128(String128 field, const char* text)
{
    size_t i = 0;
    for (; i + 1 < 128 && text != nullptr && text[i] != '\0'; ++i)
        field[i] = static_cast<char16>(static_cast<unsigned char>(text[i]));
    for (; i < 128; ++i) field[i] = 0;
}

// A host's zero-terminated text, of which at most bufferSize - 1 characters
// are read.
inline void narrowText(const char16* text, char* buffer, size_t bufferSize)
{
    size_t i = 0;
    for (; i + 1 < bufferSize && text != nullptr && text[i] != 0; ++i)
        buffer[i] = text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
    buffer[i] = '\0';
}

#pragma once
// Every text we hand to a host, or keep for one, goes through this one copy:
// at most maxChars characters, then zeros through the whole field, so the
// result is always terminated and nothing stale follows it.

#include <cstddef>

inline void copyBoundedText(char* field, size_t fieldBytes, const char* text, size_t maxChars)
{
    size_t i = 0;
    for (; i < maxChars && i + 1 < fieldBytes && text && text[i] != '\0'; ++i) field[i] = text[i];
    for (; i < fieldBytes; ++i) field[i] = '\0';
}

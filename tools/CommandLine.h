#pragma once
// The arguments of one command, taken from the front one by one, and the
// number readers the commands share.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct CommandLine {
    std::vector<std::string> arguments;
    size_t next = 0;

    bool done() const { return next >= arguments.size(); }
    const std::string& take() { return arguments[next++]; }
    // The value after an option such as "--block"; an error when none follows.
    bool takeValue(const std::string& option, std::string& value, std::string& error);
};

inline bool isOption(const std::string& argument)
{
    return argument.size() > 1 && argument[0] == '-' && argument[1] == '-';
}

// A whole decimal number in [minimum, maximum], nothing before or after it.
bool parseInteger(const std::string& text, int64_t minimum, int64_t maximum, int64_t& value);
// A finite number, nothing before or after it.
bool parseNumber(const std::string& text, double& value);
// "NAME=VALUE" split at the first '='; false when either side is empty.
bool splitAssignment(const std::string& text, std::string& name, std::string& value);

/*
 * Returns the instance factory linked into the program as the entry point.
 */
#include "plugin/PluginInstance.h"
#include "tests/validator/ValidatorEntry.h"

PluginEntry validatorEntry()
{
    return createPluginInstance;
}

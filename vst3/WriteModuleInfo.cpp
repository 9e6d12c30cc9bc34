// Writes the bundle's Contents/Resources/moduleinfo.json from the factory's
// own table, so hosts that read it before loading the module see exactly
// what the factory says. Run by the build: WriteModuleInfo FILE.

#include <cstdio>
#include <string>

#include "vst3/Vst3ClassInfo.h"

namespace {

std::string classIdText()
{
    char text[33];
    std::snprintf(text, sizeof text, "%08X%08X%08X%08X", kProcessorClassIdWords.words[0], kProcessorClassIdWords.words[1],
                  kProcessorClassIdWords.words[2], kProcessorClassIdWords.words[3]);
    return text;
}

// The subcategories as a JSON list: "Fx|Filter" is ["Fx", "Filter"].
std::string subCategoryList()
{
    std::string list = "[";
    std::string category;
    for (const char* c = kVst3SubCategories;; ++c) {
        if (*c == '|' || *c == '\0') {
            list += (list.size() > 1 ? ", \"" : "\"") + category + "\"";
            category.clear();
            if (*c == '\0') break;
        } else {
            category += *c;
        }
    }
    return list + "]";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: WriteModuleInfo FILE\n");
        return 2;
    }
    FILE* file = std::fopen(argv[1], "wb");
    if (file == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(file,
                 "{\n"
                 "  \"Name\": \"%s\",\n"
                 "  \"Version\": \"%s\",\n"
                 "  \"Factory Info\": {\n"
                 "    \"Vendor\": \"%s\",\n"
                 "    \"URL\": \"\",\n"
                 "    \"E-Mail\": \"\",\n"
                 "    \"Flags\": {\n"
                 "      \"Unicode\": true,\n"
                 "      \"Classes Discardable\": false,\n"
                 "      \"Component Non Discardable\": false\n"
                 "    }\n"
                 "  },\n"
                 "  \"Compatibility\": [],\n"
                 "  \"Classes\": [\n"
                 "    {\n"
                 "      \"CID\": \"%s\",\n"
                 "      \"Category\": \"%s\",\n"
                 "      \"Name\": \"%s\",\n"
                 "      \"Vendor\": \"%s\",\n"
                 "      \"Version\": \"%s\",\n"
                 "      \"SDKVersion\": \"%s\",\n"
                 "      \"Sub Categories\": %s,\n"
                 "      \"Class Flags\": 0,\n"
                 "      \"Cardinality\": %d,\n"
                 "      \"Snapshots\": []\n"
                 "    }\n"
                 "  ]\n"
                 "}\n",
                 kVst3ClassName, kVst3Version, kVst3VendorName, classIdText().c_str(), kVst3ClassCategory,
                 kVst3ClassName, kVst3VendorName, kVst3Version, kVst3SdkVersion, subCategoryList().c_str(),
                 kManyInstances);
    return std::fclose(file) == 0 ? 0 : 1;
}

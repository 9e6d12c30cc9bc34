// The shared object's dynamic symbol table and dynamic section, read from the
// file the tests load: what the dynamic linker offers to other objects and
// what it loads first.

#include "tests/host/PluginImage.h"

#include <elf.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "tests/support/PluginLibrary.h"

namespace {

// The file's bytes, with every read checked against its size so that a
// damaged image fails the test instead of crashing it.
struct ImageBytes {
    std::vector<char> bytes;

    template <typename Record>
    const Record* at(uint64_t offset) const
    {
        if (offset > bytes.size() || bytes.size() - offset < sizeof(Record)) return nullptr;
        return reinterpret_cast<const Record*>(bytes.data() + offset);
    }
    std::string text(const Elf64_Shdr& strings, uint64_t offset) const
    {
        const uint64_t start = strings.sh_offset + offset;
        if (offset >= strings.sh_size || start >= bytes.size()) return {};
        const char* first = bytes.data() + start;
        return std::string(first, strnlen(first, bytes.size() - start));
    }
};

}  // namespace

PluginImage readPluginImage()
{
    // From the file alone: reading it loads nothing.
    return readLibraryImage(pluginLibraryPath(), nullptr);
}

PluginImage readLibraryImage(const std::string& path, const void*)
{
    PluginImage image;
    std::ifstream file(path, std::ios::binary);
    const ImageBytes elf{ { std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() } };
    const auto* header = elf.at<Elf64_Ehdr>(0);
    if (!header || std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 || header->e_ident[EI_CLASS] != ELFCLASS64) {
        ADD_FAILURE() << path << " is not a 64-bit ELF file";
        return image;
    }
    EXPECT_EQ(header->e_type, ET_DYN) << "not a shared object";

    auto section = [&](size_t index) { return elf.at<Elf64_Shdr>(header->e_shoff + index * sizeof(Elf64_Shdr)); };
    for (size_t index = 0; index < header->e_shnum; ++index) {
        const Elf64_Shdr* table = section(index);
        const Elf64_Shdr* strings = table ? section(table->sh_link) : nullptr;
        if (!table || !strings) {
            ADD_FAILURE() << "section " << index << " lies outside the file";
            return image;
        }
        if (table->sh_type == SHT_DYNSYM) {
            // Entry 0 is the reserved null symbol. Undefined symbols are what
            // the library takes from others, local ones it keeps.
            for (uint64_t i = 1; i < table->sh_size / sizeof(Elf64_Sym); ++i) {
                const auto* symbol = elf.at<Elf64_Sym>(table->sh_offset + i * sizeof(Elf64_Sym));
                if (!symbol) break;
                if (symbol->st_shndx == SHN_UNDEF || ELF64_ST_BIND(symbol->st_info) == STB_LOCAL) continue;
                image.exportNames.push_back(elf.text(*strings, symbol->st_name));
            }
        }
        if (table->sh_type == SHT_DYNAMIC) {
            for (uint64_t i = 0; i < table->sh_size / sizeof(Elf64_Dyn); ++i) {
                const auto* entry = elf.at<Elf64_Dyn>(table->sh_offset + i * sizeof(Elf64_Dyn));
                if (!entry || entry->d_tag == DT_NULL) break;
                if (entry->d_tag == DT_NEEDED) image.neededLibraries.push_back(elf.text(*strings, entry->d_un.d_val));
            }
        }
    }
    return image;
}

bool isSystemLibrary(const std::string& name)
{
    // By the name before ".so": the C library and its parts, the dynamic
    // linker, and the window system and drawing libraries every desktop has.
    // Not libstdc++ or libgcc_s: a host's system may carry older ones than
    // the plug-in was built against, and then it would not load there.
    const char* const kSystemLibraries[] = {
        "libc", "libm", "libpthread", "libdl", "librt", "libX11", "libcairo",
    };
    const std::string stem = name.substr(0, name.find(".so"));
    return std::find(std::begin(kSystemLibraries), std::end(kSystemLibraries), stem) != std::end(kSystemLibraries) ||
           name.rfind("ld-linux", 0) == 0;
}

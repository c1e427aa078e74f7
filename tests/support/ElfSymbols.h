#pragma once

// The symbols of an ELF binary, read straight from the file: what it exports (the defined global
// and weak entries of its dynamic symbol table, what `nm -D --defined-only` lists) and what it
// defines at all (its full symbol table, what `nm --defined-only` lists while it is not stripped).

#include <elf.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace testing_support
{
// The defined symbols of the file's tables of the given type (SHT_DYNSYM or SHT_SYMTAB), local ones
// included when asked. Empty when the file cannot be read, is not a 64-bit ELF object or has no
// such table.
inline std::set<std::string> definedSymbols (const std::string& path, uint32_t tableType, bool withLocal)
{
    std::ifstream stream (path, std::ios::binary);
    const std::vector<char> bytes { std::istreambuf_iterator<char> (stream), std::istreambuf_iterator<char>() };
    std::set<std::string> symbols;

    // Copies a structure out of the file, refusing ranges beyond its end.
    auto read = [&bytes] (auto& into, size_t offset)
    {
        if (offset > bytes.size() || bytes.size() - offset < sizeof (into))
            return false;

        std::memcpy (&into, bytes.data() + offset, sizeof (into));
        return true;
    };

    Elf64_Ehdr header {};

    if (! read (header, 0) || std::memcmp (header.e_ident, ELFMAG, SELFMAG) != 0
        || header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_shentsize != sizeof (Elf64_Shdr))
        return symbols;

    auto section = [&] (size_t index, Elf64_Shdr& into)
    {
        return index < header.e_shnum && read (into, header.e_shoff + index * sizeof (Elf64_Shdr));
    };

    for (size_t index = 0; index < header.e_shnum; ++index)
    {
        Elf64_Shdr table {}, names {};

        if (! section (index, table) || table.sh_type != tableType || ! section (table.sh_link, names))
            continue;

        // Entry 0 is the undefined symbol that every table starts with.
        for (size_t entry = 1; entry < table.sh_size / sizeof (Elf64_Sym); ++entry)
        {
            Elf64_Sym symbol {};

            if (! read (symbol, table.sh_offset + entry * sizeof (Elf64_Sym)))
                break;

            if (symbol.st_shndx == SHN_UNDEF || (! withLocal && ELF64_ST_BIND (symbol.st_info) == STB_LOCAL)
                || symbol.st_name == 0 || symbol.st_name >= names.sh_size || names.sh_offset + names.sh_size > bytes.size())
                continue;

            const char* name = bytes.data() + names.sh_offset + symbol.st_name;
            symbols.insert (std::string (name, strnlen (name, names.sh_size - symbol.st_name)));
        }
    }

    return symbols;
}

inline std::set<std::string> exportedSymbols (const std::string& path)
{
    return definedSymbols (path, SHT_DYNSYM, false);
}

inline std::set<std::string> allDefinedSymbols (const std::string& path)
{
    return definedSymbols (path, SHT_SYMTAB, true);
}
} // namespace testing_support

#pragma once

namespace nimbra
{
// The catalogues' lookup hash: h = 31 h + byte, each byte taken as a signed 8-bit value, in
// unsigned 32-bit arithmetic. constexpr, so that the generated lookups name their cases by the
// resource name instead of by a number computed elsewhere.
constexpr unsigned int resourceNameHash (const char* name) noexcept
{
    unsigned int hash = 0;

    if (name != nullptr)
        for (; *name != 0; ++name)
            hash = 31u * hash + static_cast<unsigned int> (static_cast<signed char> (*name));

    return hash;
}
} // namespace nimbra

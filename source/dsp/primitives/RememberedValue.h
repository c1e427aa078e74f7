#pragma once

#include <array>
#include <cstddef>

namespace engine
{

// A value computed from a few floats (controls, the rate), kept until one of them changes: what
// a block derives through powers, logarithms or tangents is then computed once, not per block.
// A key that is not a number never equals itself, so its value is computed every time.
template <typename Value, size_t KeyCount>
struct RememberedValue
{
    template <typename Compute>
    const Value& get (const std::array<float, KeyCount>& key, Compute&& compute)
    {
        if (! valid || key != keys)
        {
            value = compute();
            keys = key;
            valid = true;
        }

        return value;
    }

    std::array<float, KeyCount> keys {};
    Value value {};
    bool valid = false;
};

} // namespace engine

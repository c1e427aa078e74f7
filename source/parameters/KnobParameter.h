#pragma once

#include "source/parameters/CardParameter.h"

// One of the four knobs: a card parameter with nothing of its own.
class KnobParameter : public CardParameter
{
public:
    using CardParameter::CardParameter;
};

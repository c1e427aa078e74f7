#include "Singularity.h"

void singularityDSP::compute (int count, float** inputs, float** outputs)
{
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < count; ++i)
            outputs[c][i] = inputs[c][i];
}

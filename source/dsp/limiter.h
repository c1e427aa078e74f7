#pragma once

#include "EngineHelpers.h"
#include "EngineBase.h"

// Look-ahead of the output limiter: 2 ms of the clamped rate, truncated (384 samples at most).
int limiterLookAheadSamples (int sampleRate);

// Mono look-ahead peak limiter with a ceiling of 0.99: a held peak, smoothed by an attack pole
// and a release envelope, scales the signal delayed by the look-ahead.
class limiterDSP : public EngineBase<limiterDSP, 1, 1>
{
public:
    static constexpr float ceiling = 0.99f;
    static constexpr int ringSize = 512;

    void buildUserInterface (UI* ui) override;
    void instanceConstants (int rate) override;
    void instanceResetUserInterface() override {}
    void instanceClear() override;
    void metadata (Meta* m) override;
    using dspFaust::compute;
    void compute (int count, float** inputs, float** outputs) override;

    int getLookAhead() const noexcept { return lookAhead; }

private:

    // constants
    int lookAhead = 0;
    float attackPole = 0.0f, holdSamples = 0.0f, releasePole = 0.0f;

    // state
    engine::DelayRing<ringSize> ring;
    uint32_t writeCounter = 0;
    float heldPeak = 0.0f;
    int holdCounter = 0;
    float envelope1 = 0.0f, envelope2 = 0.0f;
};

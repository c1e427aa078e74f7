#pragma once

// The fade of a card module: from where it stands, the level rises by 1 / (0.2 s x rate) per
// frame to 1 when the card is inserted and holds there; when the card is removed it falls
// linearly from where it stands to 0 in 0.2 s, and the fade is then over. One step per frame,
// computed as JUCE's attack-decay-sustain-release envelope computes it with an attack and a
// release of 0.2 s and a sustain of 1, to the bit; unlike that envelope it tells when it holds
// at 1, so that a block of an inserted card needs no per-frame gain at all.
class CardFade
{
public:
    static constexpr float fadeSeconds = 0.2f;

    // The rise per frame at this rate; a fall under way keeps going at the full-scale rate.
    void setSampleRate (double sampleRate) noexcept
    {
        rate = sampleRate;
        riseStep = fullScaleStep();

        if (phase == Phase::falling)
            fallStep = fullScaleStep();
    }

    // Rises from the current level.
    void rise() noexcept { phase = Phase::rising; }

    // Falls from the current level, reaching 0 in 0.2 s; a fade that is over stays over.
    void fall() noexcept
    {
        if (phase == Phase::idle)
            return;

        fallStep = (float) (level / ((double) fadeSeconds * rate));
        phase = Phase::falling;
    }

    // Rising, holding or falling: the card is heard.
    bool isActive() const noexcept { return phase != Phase::idle; }

    // At 1, where it stays until the card is removed.
    bool holdsFull() const noexcept { return phase == Phase::holding; }

    // The level of the next frame.
    float next() noexcept
    {
        switch (phase)
        {
            case Phase::idle:
                return 0.0f;

            case Phase::rising:
                level += riseStep;

                if (level >= 1.0f)
                {
                    level = 1.0f;
                    phase = Phase::holding;
                }

                break;

            case Phase::holding:
                level = 1.0f;
                break;

            case Phase::falling:
                level -= fallStep;

                if (level <= 0.0f)
                {
                    level = 0.0f;
                    phase = Phase::idle;
                }

                break;
        }

        return level;
    }

private:
    enum class Phase
    {
        idle,
        rising,
        holding,
        falling
    };

    // 1 / (0.2 s x rate), with the time in single precision, as the envelope computes it.
    float fullScaleStep() const noexcept { return (float) (1.0f / ((double) fadeSeconds * rate)); }

    Phase phase = Phase::idle;
    double rate = 44100.0;
    float level = 0.0f, riseStep = 0.0f, fallStep = 0.0f;
};

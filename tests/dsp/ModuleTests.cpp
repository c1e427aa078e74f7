#include <gtest/gtest.h>

#include "source/dsp/modules/EffectModules.h"
#include "tests/support/Finite.h"

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
// An engine whose output is a constant level (the control "Level"), counting what is called.
struct LevelEngine : dspFaust
{
    float level = 1.0f;
    int inits = 0, constants = 0, clears = 0, computes = 0, lastCount = -1, rate = 0;
    std::vector<float> lastInput;   // channel 0 of the last computed block

    int getNumInputs() override { return 2; }
    int getNumOutputs() override { return 2; }
    void buildUserInterface (UI* ui) override
    {
        ui->openVerticalBox ("Test");
        ui->addHorizontalSlider ("Level", &level, 1, 0, 1, 0.01f);
        ui->closeBox();
    }
    int getSampleRate() override { return rate; }
    void init (int r) override { ++inits; instanceInit (r); }
    void instanceInit (int r) override { instanceConstants (r); instanceResetUserInterface(); instanceClear(); }
    void instanceConstants (int r) override { ++constants; rate = r; }
    void instanceResetUserInterface() override { level = 1.0f; }
    void instanceClear() override { ++clears; }
    dspFaust* clone() override { return new LevelEngine(); }
    void metadata (Meta*) override {}
    using dspFaust::compute;
    void compute (int count, float** inputs, float** outputs) override
    {
        ++computes;
        lastCount = count;
        lastInput.assign (inputs[0], inputs[0] + count);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < count; ++i)
                outputs[c][i] = level;
    }
};

struct TestCard : CardModule<float>
{
    TestCard() : CardModule<float> (new LevelEngine()) {}
    LevelEngine& engine() { return static_cast<LevelEngine&> (getEngine()); }
};

constexpr double rate = 48000.0;
constexpr int fadeFrames = 9600;   // 0.2 s

// Runs one block of a constant dry level through the module; returns the left channel.
std::vector<float> runBlock (juce::dsp::ProcessorBase& module, bool bypassed, int n, float dry)
{
    juce::AudioBuffer<float> buffer (2, juce::jmax (1, n));
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), dry, buffer.getNumSamples());

    juce::dsp::AudioBlock<float> block (buffer.getArrayOfWritePointers(), 2, 0, (size_t) n);
    juce::dsp::ProcessContextReplacing<float> context (block);
    context.isBypassed = bypassed;
    module.process (context);

    std::vector<float> out ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        out[(size_t) i] = buffer.getSample (0, i);
        EXPECT_EQ (buffer.getSample (0, i), buffer.getSample (1, i));
    }
    return out;
}

void prepare (juce::dsp::ProcessorBase& module, double sampleRate = rate, int block = 512)
{
    module.prepare ({ sampleRate, (juce::uint32) block, 2 });
}

// Runs blocks of a sine with the given peak through an inserted card, from sample `start` on;
// returns both channels.
std::vector<float> runSine (juce::dsp::ProcessorBase& module, int start, int numSamples, float peak)
{
    constexpr int blockSize = 512;
    std::vector<float> out;
    juce::AudioBuffer<float> buffer (2, blockSize);

    for (int offset = 0; offset < numSamples; offset += blockSize)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, peak * std::sin (0.031f * (float) (start + offset + i) + (float) c));

        juce::dsp::AudioBlock<float> block (buffer);
        juce::dsp::ProcessContextReplacing<float> context (block);
        module.process (context);

        for (int c = 0; c < 2; ++c)
            out.insert (out.end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + blockSize);
    }

    return out;
}

// One block of samples near the largest float, straight into the card: what comes out is finite
// from that block on, and the card sounds again afterwards.
template <typename Module>
void expectHugeInputLeavesNoTrace (const char* name)
{
    auto module = std::make_unique<Module>();
    prepare (*module);

    runSine (*module, 0, 24576, 0.5f);
    const auto hit = runSine (*module, 24576, 512, 3.4e38f);
    const auto after = runSine (*module, 25088, 48128, 0.5f);

    EXPECT_TRUE (testing_support::allFinite (hit)) << name;
    EXPECT_TRUE (testing_support::allFinite (after)) << name;

    float peak = 0.0f;
    for (size_t i = after.size() / 2; i < after.size(); ++i)
        peak = std::max (peak, std::abs (after[i]));
    EXPECT_GT (peak, 0.01f) << name << " stays silent";
}
} // namespace

TEST (CardModule, FirstPreparationInitialisesLaterOnesOnlyRecomputeConstants)
{
    TestCard card;
    card.engine().level = 0.3f;
    prepare (card);
    EXPECT_EQ (card.engine().inits, 1);
    EXPECT_EQ (card.engine().level, 1.0f);

    card.setParam ("Level", 0.25f);
    prepare (card, 96000.0);
    EXPECT_EQ (card.engine().inits, 1);
    EXPECT_EQ (card.engine().constants, 2);
    EXPECT_EQ (card.engine().rate, 96000);
    EXPECT_EQ (card.engine().level, 0.25f);
}

TEST (CardModule, IdleCardLeavesTheBlockUntouchedAndDoesNotCompute)
{
    TestCard card;
    prepare (card);

    const auto out = runBlock (card, true, 256, 0.7f);
    for (auto s : out)
        ASSERT_EQ (s, 0.7f);
    EXPECT_EQ (card.engine().computes, 0);
    EXPECT_FALSE (card.isSounding());
}

TEST (CardModule, InsertingFadesInLinearlyOverTwoHundredMilliseconds)
{
    TestCard card;
    prepare (card);

    // Dry 0, wet 1: the output is the fade gain itself.
    std::vector<float> gain;
    for (int b = 0; b < 25; ++b)
        for (auto s : runBlock (card, false, 512, 0.0f))
            gain.push_back (s);

    for (int i = 0; i < fadeFrames - 1; ++i)
        ASSERT_NEAR (gain[(size_t) i], (float) (i + 1) / (float) fadeFrames, 2.0e-4f) << i;

    for (size_t i = fadeFrames; i < gain.size(); ++i)
        ASSERT_EQ (gain[i], 1.0f);
}

// The card's fade computes what JUCE's envelope computed for it (attack and release 0.2 s,
// sustain 1), level for level, through every kind of edge: a rise to full, a fall from full, a
// fall from the middle of a rise, a rise from the middle of a fall, and a re-preparation at
// another rate in the middle of each.
struct FadeCase
{
    const char* name;
    double rate;
    std::vector<int> blockLengths;   // alternately inserted and removed, inserted first
    double newRate;                  // after the second block when above 0
};

class CardFadeSteps : public ::testing::TestWithParam<FadeCase>
{
};

TEST_P (CardFadeSteps, AsTheEnvelopeItReplacesToTheBit)
{
    const auto& c = GetParam();
    TestCard card;
    prepare (card, c.rate, 8192);

    juce::ADSR envelope;
    auto prepareEnvelope = [&envelope] (double sampleRate)
    {
        envelope.setSampleRate (sampleRate);
        envelope.setParameters ({ CardFade::fadeSeconds, 1.0f, 1.0f, CardFade::fadeSeconds });
    };
    prepareEnvelope (c.rate);

    for (size_t b = 0; b < c.blockLengths.size(); ++b)
    {
        const bool inserted = b % 2 == 0;
        if (inserted)
            envelope.noteOn();
        else
            envelope.noteOff();

        // Dry 0, wet 1: the output is the fade level itself.
        const auto out = runBlock (card, ! inserted, c.blockLengths[b], 0.0f);

        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ (out[i], envelope.isActive() ? envelope.getNextSample() : 0.0f) << "block " << b << ", frame " << i;

        EXPECT_EQ (card.isSounding(), envelope.isActive()) << "block " << b;

        if (b == 1 && c.newRate > 0.0)
        {
            prepare (card, c.newRate, 8192);
            prepareEnvelope (c.newRate);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Table, CardFadeSteps, ::testing::Values (
    FadeCase { "RiseToFullThenFallToSilence", 48000.0, { 8192, 4096, 8192 }, 0.0 },
    FadeCase { "FallFromTheMiddleOfARiseAndRiseFromTheMiddleOfAFall", 44100.0, { 3000, 1000, 500, 8192, 8192, 8192 }, 0.0 },
    FadeCase { "NewRateInTheMiddleOfAFall", 48000.0, { 4000, 1000, 300, 8192, 8192 }, 192000.0 },
    FadeCase { "NewRateJustAfterAFallFromFullBegins", 192000.0, { 8192, 1, 8192, 8192, 8192, 8192, 8192 }, 44100.0 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (CardModule, ReportsABlockUntouchedOnlyOnceRemovedAndFadedOut)
{
    TestCard card;
    prepare (card);
    EXPECT_TRUE (card.leavesBlockUntouched (true));
    EXPECT_FALSE (card.leavesBlockUntouched (false));

    runBlock (card, false, 512, 0.0f);
    EXPECT_FALSE (card.leavesBlockUntouched (true)) << "the removal's edge is still to come";

    runBlock (card, true, 512, 0.0f);
    EXPECT_FALSE (card.leavesBlockUntouched (true)) << "fading out";

    for (int b = 0; b < 25; ++b)
        runBlock (card, true, 512, 0.0f);
    EXPECT_TRUE (card.leavesBlockUntouched (true));
}

TEST (CardModule, FadesCrossfadeBetweenDryAndWetSoNoEdgeJumps)
{
    TestCard card;
    prepare (card);
    card.setParam ("Level", 0.0f);   // the engine outputs silence

    // Inserting over a dry signal of 0.5 glides to the engine's silence; removing glides back.
    std::vector<float> out;
    for (int b = 0; b < 40; ++b)
        for (auto s : runBlock (card, b >= 20, 512, 0.5f))
            out.push_back (s);

    EXPECT_NEAR (out.front(), 0.5f, 1.0e-3f);
    EXPECT_NEAR (out[19 * 512 + 511], 0.0f, 1.0e-6f);
    EXPECT_EQ (out.back(), 0.5f);

    for (size_t i = 1; i < out.size(); ++i)
        ASSERT_LE (std::abs (out[i] - out[i - 1]), 0.5f / (float) fadeFrames + 1.0e-5f) << i;

    EXPECT_FALSE (card.isSounding());
}

TEST (CardModule, AlternateInsertAndRemoveNeverJumps)
{
    TestCard card;
    prepare (card);

    std::vector<float> out;
    for (int b = 0; b < 200; ++b)
        for (auto s : runBlock (card, b % 2 == 1, 37, 0.0f))
            out.push_back (s);

    for (size_t i = 1; i < out.size(); ++i)
        ASSERT_LE (std::abs (out[i] - out[i - 1]), 1.0f / (float) fadeFrames + 1.0e-5f) << i;
}

TEST (CardModule, ZeroFramesStillTakeTheEdge)
{
    TestCard card;
    prepare (card);

    // A host's empty block may carry no channel pointers at all.
    float* noChannels[] { nullptr, nullptr };
    juce::dsp::AudioBlock<float> empty (noChannels, 2, 0);
    juce::dsp::ProcessContextReplacing<float> context (empty);
    context.isBypassed = false;
    card.process (context);
    EXPECT_EQ (card.engine().computes, 1);
    EXPECT_EQ (card.engine().lastCount, 0);
    EXPECT_TRUE (card.isSounding());

    // The attack started with the empty block: the next frame continues it.
    const auto out = runBlock (card, false, 4, 0.0f);
    EXPECT_NEAR (out[0], 1.0f / fadeFrames, 1.0e-6f);
}

// A card that has faded out is cleared, so that it holds nothing from the last time it played;
// and whenever it comes back from silence its engine hears the input rise over 10 ms, so that
// the first echo through its empty lines does not start with a step. A card taken back during
// its fade-out goes on as it was.
TEST (CardModule, ClearedWhenFadedOutAndFedARisingInputWhenBack)
{
    TestCard card;
    prepare (card);
    const int clearsAfterInit = card.engine().clears;

    auto expectRisingInput = [&card]
    {
        const auto& in = card.engine().lastInput;
        ASSERT_EQ (in.size(), 512u);
        for (size_t i = 0; i < 480; ++i)
            ASSERT_NEAR (in[i], 0.5f * (float) (i + 1) / 480.0f, 1.0e-5f) << i;   // the ramp adds its float steps
        for (size_t i = 480; i < in.size(); ++i)
            ASSERT_EQ (in[i], 0.5f) << i;
    };

    runBlock (card, false, 512, 0.5f);
    expectRisingInput();

    runBlock (card, true, 512, 0.5f);
    runBlock (card, false, 512, 0.5f);
    for (auto x : card.engine().lastInput)
        ASSERT_EQ (x, 0.5f);
    EXPECT_EQ (card.engine().clears, clearsAfterInit);

    for (int b = 0; b < 25 && card.isSounding(); ++b)
        runBlock (card, true, 512, 0.5f);
    EXPECT_FALSE (card.isSounding());
    EXPECT_EQ (card.engine().clears, clearsAfterInit + 1);

    runBlock (card, false, 512, 0.5f);
    expectRisingInput();
}

TEST (CardModule, ResetKeepsTheFadeAndReprepareKeepsItsState)
{
    TestCard card;
    prepare (card, rate, 4800);
    runBlock (card, false, 4800, 0.0f);

    card.reset();
    EXPECT_EQ (card.engine().clears, 2);
    auto out = runBlock (card, false, 1, 0.0f);
    EXPECT_NEAR (out[0], 4801.0f / fadeFrames, 1.0e-3f);

    prepare (card, 96000.0, 4800);
    out = runBlock (card, false, 1, 0.0f);
    EXPECT_NEAR (out[0], 4801.0f / fadeFrames + 1.0f / 19200.0f, 1.0e-3f);
}

TEST (LimiterModule, KeepsItsLookAheadAcrossAReset)
{
    LimiterModule<float> limiter;
    prepare (limiter);
    ASSERT_EQ (limiter.getEngine (0).getLookAhead(), 96);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::dsp::AudioBlock<float> block (buffer);
    juce::dsp::ProcessContextReplacing<float> context (block);

    buffer.clear();
    buffer.setSample (0, 450, 0.5f);
    buffer.setSample (1, 450, -0.25f);
    limiter.process (context);

    limiter.reset();

    buffer.clear();
    limiter.process (context);
    EXPECT_EQ (buffer.getSample (0, 450 + 96 - 512), 0.5f);
    EXPECT_EQ (buffer.getSample (1, 450 + 96 - 512), -0.25f);
    EXPECT_EQ (limiter.getEngine (1).getSampleRate(), 48000);
}

TEST (CardModule, AnEngineWhoseOutputTurnsNonFiniteIsClearedAndItsBlockPassesDry)
{
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity() })
    {
        TestCard card;
        prepare (card);

        for (int b = 0; b < 20; ++b)
            runBlock (card, false, 512, 0.25f);

        const int clears = card.engine().clears;
        card.engine().level = bad;

        for (auto s : runBlock (card, false, 512, 0.25f))
            ASSERT_EQ (s, 0.25f) << bad;

        EXPECT_EQ (card.engine().clears, clears + 1) << bad;

        card.engine().level = 0.5f;
        for (auto s : runBlock (card, false, 512, 0.25f))
            ASSERT_EQ (s, 0.5f) << bad;
    }
}

TEST (CardModule, HugeInputStraightIntoAnyCardLeavesNoNonFiniteOutput)
{
    expectHugeInputLeavesNoTrace<NMModule<float>> ("Notches");
    expectHugeInputLeavesNoTrace<SingularityModule<float>> ("Singularity");
    expectHugeInputLeavesNoTrace<VevarOvezazModule<float>> ("Vevar Ovezaz");
    expectHugeInputLeavesNoTrace<CanyonModule<float>> ("Canyon");
    expectHugeInputLeavesNoTrace<ShifterModule<float>> ("Zozad Oziro Dorod");
}

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "tests/support/BareDisplay.h"

// The processor and the editor expect JUCE's message manager; this thread is the message thread.
int main (int argc, char** argv)
{
    testing_support::prepareBareDisplay();
    juce::ScopedJuceInitialiser_GUI juce;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}

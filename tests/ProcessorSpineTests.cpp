#include <gtest/gtest.h>

#include "PluginProcessor.h"

TEST (ProcessorSpine, ConstructsWithCardOneAndSevenParameters)
{
    PluginProcessor processor;
    EXPECT_EQ (processor.getName(), "QB Nimbra");
    EXPECT_EQ (processor.getDSPSelection(), 1);
    EXPECT_EQ (processor.getParameters().size(), 7);
}

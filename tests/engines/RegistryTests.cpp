/*
 * Checks that a MapUI given only an empty vertical box records no paths and no labels.
 */
#include <gtest/gtest.h>

#include "MapUI.h"

TEST (Registry, EmptyBoxGivesEmptyMaps)
{
    MapUI registry;
    registry.openVerticalBox ("limiter");
    registry.closeBox();
    EXPECT_TRUE (registry.getPathMap().empty());
    EXPECT_TRUE (registry.getLabelMap().empty());
}

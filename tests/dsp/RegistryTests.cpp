/*
 * Checks how MapUI turns a declared control tree into lookups. Controls declares its boxes and
 * controls into the registry, which records a path built from the box labels and a bare-label
 * entry for each control. getZone and setParamValue resolve a name against the path first and then
 * against the bare label.
 */
#include <gtest/gtest.h>

#include "source/dsp/engines/MapUI.h"

namespace
{
// A small control tree with the registry's awkward cases: a label used in two boxes, a blank in
// a label, unlabelled ("0x00") boxes.
struct Controls
{
    // All zones start at 0, so a test can tell any write through the registry from no write at
    // all.
    float bypass = 0, speed = 0, outerGain = 0, innerGain = 0, minDelay = 0, meter = 0;

    void declareTo (UI& ui)
    {
        ui.openVerticalBox ("Engine");
        // Metadata calls add no entries: the path map ends with exactly the six controls added,
        // bargraph included.
        ui.declare (&bypass, "0", "");
        ui.addCheckButton ("Bypass", &bypass);
        ui.declare (nullptr, "1", "");
        // "0x00" is kept verbatim as a path part, which gives /Engine/0x00/Speed.
        ui.openHorizontalBox ("0x00");
        ui.declare (&speed, "style", "knob");
        ui.addHorizontalSlider ("Speed", &speed, 1, 0, 10, 0.1f);
        ui.addHorizontalSlider ("Gain", &outerGain, 0, -10, 10, 0.1f);
        // Blanks in a box label become underscores in the path: /Engine/0x00/Inner_Box/Gain.
        ui.openTabBox ("Inner Box");
        ui.addVerticalSlider ("Gain", &innerGain, 0, -10, 10, 0.1f);
        ui.closeBox();
        ui.addNumEntry ("Min Delay", &minDelay, 1, 0, 10, 0.1f);
        ui.closeBox();
        ui.addVerticalBargraph ("Meter", &meter, 0, 1);
        ui.closeBox();
    }
};
} // namespace

TEST (Registry, BuildsPathsFromBoxLabelsWithBlanksAsUnderscores)
{
    Controls controls;
    MapUI registry;
    controls.declareTo (registry);

    EXPECT_EQ (registry.getZone ("/Engine/Bypass"), &controls.bypass);
    EXPECT_EQ (registry.getZone ("/Engine/0x00/Speed"), &controls.speed);
    EXPECT_EQ (registry.getZone ("/Engine/0x00/Inner_Box/Gain"), &controls.innerGain);
    EXPECT_EQ (registry.getZone ("/Engine/0x00/Min_Delay"), &controls.minDelay);
    EXPECT_EQ (registry.getZone ("/Engine/Meter"), &controls.meter);
    EXPECT_EQ (registry.getPathMap().size(), 6u);
}

TEST (Registry, PathFirstThenLabelAndTheLaterLabelWins)
{
    Controls controls;
    MapUI registry;
    controls.declareTo (registry);

    registry.setParamValue ("/Engine/0x00/Gain", 3.0f);
    EXPECT_EQ (controls.outerGain, 3.0f);
    EXPECT_EQ (controls.innerGain, 0.0f);

    // The bare label reaches innerGain, declared after outerGain, so the later control takes the
    // label. Labels keep their blanks, as "Min Delay" shows.
    registry.setParamValue ("Gain", 4.0f);
    EXPECT_EQ (controls.innerGain, 4.0f);
    EXPECT_EQ (controls.outerGain, 3.0f);

    registry.setParamValue ("Min Delay", 2.5f);
    EXPECT_EQ (controls.minDelay, 2.5f);
}

TEST (Registry, StoresValuesUnclampedAndUnsnapped)
{
    Controls controls;
    MapUI registry;
    controls.declareTo (registry);

    registry.setParamValue ("Speed", 123.456f);
    EXPECT_EQ (controls.speed, 123.456f);
}

TEST (Registry, UnknownEmptyAndMalformedNamesChangeNothing)
{
    Controls controls;
    MapUI registry;
    controls.declareTo (registry);

    // Names that must match nothing: empty, an underscore in a bare label, no leading slash, wrong
    // case, a path skipping the 0x00 box, and a box label.
    for (const char* name : { "", "Min_Delay", "Engine/Bypass", "/engine/bypass", "speed", "/Engine/Inner_Box/Gain", "Inner Box" })
    {
        registry.setParamValue (name, 9.0f);
        EXPECT_EQ (registry.getZone (name), nullptr) << name;
    }

    for (float value : { controls.bypass, controls.speed, controls.outerGain, controls.innerGain, controls.minDelay, controls.meter })
        EXPECT_EQ (value, 0.0f);
}

TEST (Registry, EmptyBoxGivesEmptyMaps)
{
    MapUI registry;
    registry.openVerticalBox ("limiter");
    registry.closeBox();

    EXPECT_TRUE (registry.getPathMap().empty());
    EXPECT_TRUE (registry.getLabelMap().empty());
    // An empty box leaves both maps empty; these calls only have to return.
    registry.setParamValue ("limiter", 1.0f);
    registry.setParamValue ("/limiter", 1.0f);
}

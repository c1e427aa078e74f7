/*
 * Loads each button's pictures from the embedded binary data. The arrows use one picture for both
 * states, and the heart shows its outline when off and its solid form when on.
 */
#include "container/presets/strip/QBStripButtons.h"

#include "ContainerBinaryData.h"
#include "container/assets/QBAssets.h"

ArrowUp::ArrowUp()
{
    const auto arrow = QBAssets::image (ContainerBinaryData::QBIconArrowUp_png, ContainerBinaryData::QBIconArrowUp_pngSize);
    setStateImages (arrow, arrow);
}

ArrowDown::ArrowDown()
{
    const auto arrow = QBAssets::image (ContainerBinaryData::QBIconArrowDown_png, ContainerBinaryData::QBIconArrowDown_pngSize);
    setStateImages (arrow, arrow);
}

FavouriteButton::FavouriteButton()
{
    setStateImages (QBAssets::image (ContainerBinaryData::QBHeaderIconHeartOutline_png,
                                              ContainerBinaryData::QBHeaderIconHeartOutline_pngSize),
                    QBAssets::image (ContainerBinaryData::QBHeaderIconHeartSolid_png,
                                              ContainerBinaryData::QBHeaderIconHeartSolid_pngSize));
    setToggleable (true);
    // A click flips the toggle state before onClick runs, so the panel's handler reads the new
    // state.
    setClickingTogglesState (true);
    setToggleState (false, juce::dontSendNotification);
}

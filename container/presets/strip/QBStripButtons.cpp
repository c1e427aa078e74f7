#include "container/presets/strip/QBStripButtons.h"

#include "container/widgets/QBContainerAssets.h"

#include "ContainerBinaryData.h"

ArrowUp::ArrowUp()
{
    const auto arrow = QBContainerAssets::image (ContainerBinaryData::QBIconArrowUp_png, ContainerBinaryData::QBIconArrowUp_pngSize);
    setStateImages (arrow, arrow);
}

ArrowDown::ArrowDown()
{
    const auto arrow = QBContainerAssets::image (ContainerBinaryData::QBIconArrowDown_png, ContainerBinaryData::QBIconArrowDown_pngSize);
    setStateImages (arrow, arrow);
}

FavouriteButton::FavouriteButton()
{
    setStateImages (QBContainerAssets::image (ContainerBinaryData::QBHeaderIconHeartOutline_png,
                                              ContainerBinaryData::QBHeaderIconHeartOutline_pngSize),
                    QBContainerAssets::image (ContainerBinaryData::QBHeaderIconHeartSolid_png,
                                              ContainerBinaryData::QBHeaderIconHeartSolid_pngSize));
    setToggleable (true);
    setClickingTogglesState (true);
    setToggleState (false, juce::dontSendNotification);
}

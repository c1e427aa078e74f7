#include "container/frame/QBLogo.h"

#include "container/widgets/QBContainerAssets.h"

#include "ContainerBinaryData.h"

QBLogo::QBLogo (const juce::String& name)
    : QBFadingImageButton (name),
      logoImage (QBContainerAssets::image (ContainerBinaryData::QBHeaderLogo_png, ContainerBinaryData::QBHeaderLogo_pngSize))
{
    setStateImages (logoImage, logoImage);
}

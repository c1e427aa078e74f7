#include "container/frame/QBLogo.h"

#include "container/assets/QBAssets.h"

#include "ContainerBinaryData.h"

QBLogo::QBLogo (const juce::String& name)
    : QBFadingImageButton (name),
      logoImage (QBAssets::image (ContainerBinaryData::QBHeaderLogo_png, ContainerBinaryData::QBHeaderLogo_pngSize))
{
    setStateImages (logoImage, logoImage);
}

/*
 * Loads the embedded logo picture and gives it to the fading button as both of its state images.
 */
#include "container/frame/QBLogo.h"

#include "ContainerBinaryData.h"
#include "container/assets/QBAssets.h"

QBLogo::QBLogo (const juce::String& name)
    : QBFadingImageButton (name),
      logoImage (QBAssets::image (ContainerBinaryData::QBHeaderLogo_png, ContainerBinaryData::QBHeaderLogo_pngSize))
{
    setStateImages (logoImage, logoImage);
}

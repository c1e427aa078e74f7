#include "source/editor/ScaledPictureCache.h"

#include <algorithm>

juce::Image ScaledPictureCache::get (const juce::Image& picture, juce::Rectangle<int> part, int width, int height)
{
    const auto ofPicture = [&picture] (const Entry& e) { return e.picture == picture; };

    {
        const std::lock_guard<std::mutex> held (lock);
        const auto found = std::find_if (entries.begin(), entries.end(), ofPicture);

        if (found != entries.end() && found->part == part && found->scaled.getWidth() == width && found->scaled.getHeight() == height)
            return found->scaled;
    }

    // Resampled outside the lock: two threads asking at once both make it, and one copy is kept.
    auto scaled = picture.getClippedImage (part).rescaled (width, height, juce::Graphics::highResamplingQuality);

    const std::lock_guard<std::mutex> held (lock);

    // Pictures that nobody but this cache holds any more (an editor's private copies) go.
    entries.erase (std::remove_if (entries.begin(), entries.end(),
                                   [] (const Entry& e) { return e.picture.getReferenceCount() <= 1; }),
                   entries.end());

    const auto found = std::find_if (entries.begin(), entries.end(), ofPicture);

    if (found != entries.end())
        *found = { picture, part, scaled };
    else
        entries.push_back ({ picture, part, scaled });

    return scaled;
}

#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// A software renderer that notes every glyph that it draws, for tests of which face a text is set
// in and how its lines are laid out.
namespace testing_support
{
struct DrawnGlyph
{
    int glyph;
    juce::Point<float> origin; // on the baseline, in the coordinates of the paint that drew it
    juce::Font font;

    // The glyph's ink, in the same coordinates.
    juce::Rectangle<float> inkBounds() const
    {
        juce::Path outline;

        if (auto typeface = font.getTypefacePtr())
            typeface->getOutlineForGlyph (glyph, outline);

        return outline.getBoundsTransformed (juce::AffineTransform::scale (font.getHeight() * font.getHorizontalScale(), font.getHeight())
                                                 .translated (origin));
    }
};

class GlyphRecorder : public juce::LowLevelGraphicsSoftwareRenderer
{
public:
    explicit GlyphRecorder (const juce::Image& target) : juce::LowLevelGraphicsSoftwareRenderer (target) {}

    void drawGlyph (int glyphNumber, const juce::AffineTransform& transform) override
    {
        glyphs.push_back ({ glyphNumber, { transform.getTranslationX(), transform.getTranslationY() }, getFont() });
        juce::LowLevelGraphicsSoftwareRenderer::drawGlyph (glyphNumber, transform);
    }

    std::vector<DrawnGlyph> glyphs;
};
} // namespace testing_support

/*
 * Draws a slider bound to a parameter as a glowing phosphor bar. The widget installs its own
 * look-and-feel, whose drawLinearSlider asks the subclass's geometryFor where the frame, bar and
 * text go for the current 0..1 value, then paints them with their glows. The parameter is reached
 * both by reference and through a SliderAttachment, which keeps the slider and the parameter in
 * step. Three subclasses supply the wheel, knob 1 and knob 2 geometry.
 */
#include "source/editor/crt/CRTBarWidget.h"

namespace
{
// The frame's glow layers are stroked at the same width as the solid frame.
const juce::PathStrokeType frameStroke (5.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
constexpr int frameThickness = 5;
constexpr float largeTextHeight = 80.0f;
constexpr float smallTextHeight = 36.0f;
} // namespace

CRTBarWidget::SliderLookAndFeel::SliderLookAndFeel (CRTBarWidget& o, float height)
    : owner (o), fontHeight (height)
{
}

void CRTBarWidget::SliderLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                                        float, float, float, juce::Slider::SliderStyle, juce::Slider&)
{
    const auto geometry = owner.geometryFor ({ x, y, width, height }, owner.normalisedValue());
    const auto text = owner.getValueText();
    const auto textArea = geometry.textArea.toFloat();

    // The member paths are reused on every paint, so each is cleared before its shapes are added.
    framePath.clear();
    framePath.addRectangle (geometry.frame);

    // A bar of no length draws nothing, neither its glow: filled under the editor's scale, an
    // empty rectangle would still cover the device pixel that it starts in.
    const bool hasBar = ! geometry.bar.isEmpty();
    barPath.clear();

    if (hasBar)
        barPath.addRectangle (geometry.bar);

    g.setFont (crt::font (fontHeight));

    // Layer order: all outer glows first, then the dark edges over them, then the solid phosphor
    // frame, bar and text, and then the inner glows on top of the solid shapes.
    frameGlow.glow.render (g, framePath, frameStroke);
    barGlow.glow.render (g, barPath);
    textGlow.glow.render (g, text, textArea, juce::Justification::centred);
    frameGlow.darkEdge.render (g, framePath, frameStroke);
    barGlow.darkEdge.render (g, barPath);
    textGlow.darkEdge.render (g, text, textArea, juce::Justification::centred);

    g.setColour (crt::colours::phosphor);
    g.drawRect (geometry.frame, frameThickness);

    if (hasBar)
        g.fillRect (geometry.bar);

    g.drawText (text, textArea, juce::Justification::centred, false);

    frameGlow.innerGlow.render (g, framePath, frameStroke);
    barGlow.innerGlow.render (g, barPath);
}

//==================================================================================================

CRTBarWidget::CRTBarWidget (juce::AudioProcessorValueTreeState& state, juce::StringRef parameterID,
                            juce::ActionListener& hintListener, juce::Slider::SliderStyle style, float fontHeight)
    : QBSliderWidget (state, hintListener, style, juce::Slider::NoTextBox),
      parameter (*state.getParameter (parameterID)),
      lookAndFeel (*this, fontHeight)
{
    // Installed before the attachment exists; the destructor clears it first and drops the
    // attachment before the member look-and-feel is destroyed.
    setLookAndFeel (&lookAndFeel);
    attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, juce::String (parameterID), *this);

    // The name of the card inserted now; the screen replaces it with the card's hover text.
    setHelpText (parameter.getName (20));
}

CRTBarWidget::~CRTBarWidget()
{
    setLookAndFeel (nullptr);
    attachment.reset();
}

juce::String CRTBarWidget::getValueText() const
{
    // No separator is added, so "50" and "%" read "50%"; a label that needs a space must carry it.
    return parameter.getCurrentValueAsText() + parameter.getLabel();
}

float CRTBarWidget::normalisedValue()
{
    // Maps the slider value to its proportion of the range; e.g. 25 on a linear 0..100 range gives
    // 0.25.
    return (float) valueToProportionOfLength (getValue());
}

void CRTBarWidget::updateDoubleClickDefault()
{
    // getDefaultValue is normalised, so it is mapped back to a slider value; e.g. 0.5 on a linear
    // 0..100 range gives 50.
    setDoubleClickReturnValue (true, proportionOfLengthToValue ((double) parameter.getDefaultValue()),
                               juce::ModifierKeys::altModifier);
}

crt::BarGeometry CRTBarWidget::getGeometry()
{
    // Uses the same area that JUCE hands drawLinearSlider, so callers get exactly the geometry
    // that is painted.
    return geometryFor (getLocalBounds().reduced (1), normalisedValue());
}

//==================================================================================================

CRTWheelWidget::CRTWheelWidget (juce::AudioProcessorValueTreeState& state, juce::StringRef parameterID,
                                juce::ActionListener& hintListener)
    : CRTBarWidget (state, parameterID, hintListener, juce::Slider::LinearBar, largeTextHeight)
{
}

crt::BarGeometry CRTWheelWidget::geometryFor (juce::Rectangle<int> barArea, float value) const
{
    return crt::wheelBar (barArea, value);
}

CRTKnob1Widget::CRTKnob1Widget (juce::AudioProcessorValueTreeState& state, juce::StringRef parameterID,
                                juce::ActionListener& hintListener)
    : CRTBarWidget (state, parameterID, hintListener, juce::Slider::LinearBar, largeTextHeight)
{
}

crt::BarGeometry CRTKnob1Widget::geometryFor (juce::Rectangle<int> barArea, float value) const
{
    // A range that reaches below zero (the card's text at the minimum is negative) is centred.
    return crt::knob1Bar (barArea, value, parameter.getText (0.0f, 12).startsWith ("-"));
}

CRTKnob2Widget::CRTKnob2Widget (juce::AudioProcessorValueTreeState& state, juce::StringRef parameterID,
                                juce::ActionListener& hintListener)
    : CRTBarWidget (state, parameterID, hintListener, juce::Slider::LinearBarVertical, smallTextHeight)
{
}

crt::BarGeometry CRTKnob2Widget::geometryFor (juce::Rectangle<int> barArea, float value) const
{
    return crt::knob2Bar (barArea, value);
}

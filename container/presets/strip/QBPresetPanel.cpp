/*
 * Builds the preset strip. computeLayout places the heart, the two arrows and the name from the
 * strip's size alone. The constructor wires the arrows to the label's neighbour loading and the
 * heart to the processor's manager. The heart is re-read from the manager after every label update
 * and every heart click, so it follows the loaded preset.
 */
#include "container/presets/strip/QBPresetPanel.h"

#include "ContainerBinaryData.h"
#include "container/assets/QBAssets.h"

#include <cmath>

QBPresetPanel::Layout QBPresetPanel::computeLayout (int width, int height)
{
    // Products in double precision, truncated toward zero.
    const auto scaled = [] (double factor, int value) { return (int) (factor * (double) value); };

    // Cell and padding grow with the height: at height 50 the cell is (int) (1.09375 * 50 * 1.2) =
    // (int) 65.625 = 65, and the padding is (int) (0.1875 * 50 * 1.2) = 11.
    const int cell = (int) (1.09375 * height * 1.2);
    const int padding = (int) (0.1875 * height * 1.2);

    Layout layout;
    const int heartWidth = juce::jmin (width, cell);
    layout.heart = { padding, padding, juce::jmax (0, heartWidth - 2 * padding), juce::jmax (0, height - 2 * padding) };

    const int rest = width - heartWidth;
    const int arrowWidth = juce::jmin (rest, cell);

    // At height 50 this gives inner = 50 - (int) 0.78125 = 50, lower = upper = 25, and gap = (int)
    // 2.8125 = 2. An odd inner height gives the extra pixel to the upper arrow.
    const int inner = juce::jmax (0, height - scaled (0.015625, height));
    const int lower = (int) std::floor (inner / 2.0);
    const int upper = inner - lower;
    const int gap = (int) (height * 0.046875 * 1.2);

    layout.arrowUp = { width - arrowWidth, 0, arrowWidth, juce::jmax (0, upper - gap) };
    layout.arrowDown = { width - arrowWidth, upper + gap, arrowWidth, juce::jmax (0, lower - gap) };
    // The label spans the full height between the heart's cell and the arrows' cell, inset by the
    // padding on both sides. In a strip narrower than two cells, the arrows and the label shrink
    // to zero width rather than below it.
    layout.label = { heartWidth + padding, 0, juce::jmax (0, rest - arrowWidth - 2 * padding), juce::jmax (0, height) };
    return layout;
}

QBPresetPanel::QBPresetPanel (QBPresetManager& processorManager)
    : background (QBAssets::image (ContainerBinaryData::QBHeaderPresetBG_png, ContainerBinaryData::QBHeaderPresetBG_pngSize)),
      presetLabel (processorManager),
      presetManager (processorManager)
{
    arrowUp.onClick = [this] { presetLabel.loadNeighbour (QBPresetNavigation::Direction::previous); };
    arrowDown.onClick = [this] { presetLabel.loadNeighbour (QBPresetNavigation::Direction::next); };

    favouriteButton.onClick = [this]
    {
        presetManager.setFavourite (favouriteButton.getToggleState());
        // With no preset loaded there is nothing to mark, so the heart goes back off.
        refreshHeart();
    };

    presetLabel.onUpdate = [this] { refreshHeart(); };
    refreshHeart();

    addAndMakeVisible (favouriteButton);
    addAndMakeVisible (arrowUp);
    addAndMakeVisible (arrowDown);
    addAndMakeVisible (presetLabel);
}

QBPresetPanel::~QBPresetPanel()
{
    // Members are destroyed after this body, so the label's callback, which captures this panel,
    // is cleared first.
    presetLabel.onUpdate = nullptr;
}

void QBPresetPanel::refreshHeart()
{
    favouriteButton.setToggleState (presetManager.isFavouritePreset(), juce::dontSendNotification);
}

void QBPresetPanel::paint (juce::Graphics& g)
{
    if (background.isValid())
        g.drawImage (background, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit);
}

void QBPresetPanel::resized()
{
    const auto layout = computeLayout (getWidth(), getHeight());
    favouriteButton.setBounds (layout.heart);
    arrowUp.setBounds (layout.arrowUp);
    arrowDown.setBounds (layout.arrowDown);
    presetLabel.setBounds (layout.label);
}

#include "container/frame/QBFrameParts.h"

// Until the logo menu and the dialogs exist, their slots stay empty: the logo opens nothing and the
// update notice shows nothing. Each factory below returns the real part once it is built.

namespace QBFrameParts
{
namespace
{
// The logo menu's design measures: every base measure is scaled by 1.2.
constexpr double menuScale = 1.2;
constexpr double menuCornerSize = 12.0 * menuScale;
constexpr double menuWidth = 306.0 * menuScale;
constexpr double menuVerticalMargin = 14.0 * menuScale;
constexpr double menuRowHeight = 70.0 * menuScale;
constexpr int menuRows = 3;
constexpr double menuHeight = 2.0 * menuVerticalMargin + menuRows * menuRowHeight;
} // namespace

std::unique_ptr<juce::Component> createAboutModal (QBProcessor&)
{
    return nullptr;
}

std::unique_ptr<juce::Component> createUpdateModal (QBProcessor&)
{
    return nullptr;
}

std::unique_ptr<juce::Component> createMenu (QBProcessor&, MenuActions)
{
    return nullptr;
}

void openMenu (juce::Component& menu)
{
    menu.setVisible (true);
}

void openManual()
{
}

juce::Rectangle<int> menuBounds (juce::Rectangle<int> header)
{
    return { header.getX(), header.getBottom() - (int) menuCornerSize, (int) menuWidth, (int) (menuCornerSize + menuHeight) };
}
} // namespace QBFrameParts

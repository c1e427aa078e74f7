/*
 * Builds and runs the logo menu's popup panel. Rows are appended through addItem or
 * addStandardItems; the first standard row is bound to the processor's update status and rewritten
 * by valueChanged whenever that value changes. Layout is worked out on demand from the scaled
 * constants: rowAt maps a pointer height to a row for hover and click, getRowAreas gives the inset
 * rectangles that paint fills, and _paintButton draws one row. open() registers the menu's own
 * global mouse listener, whose press handler hides the panel and unregisters itself.
 */
#include "container/menu/QBMenu.h"

#include "ContainerBinaryData.h"
#include "container/assets/QBAssets.h"
#include "container/processor/QBProcessor.h"

namespace
{
const juce::Colour panelColour { 0xcc222222 };
const juce::Colour hoveredTint { 0xbffaf2e3 };
const juce::Colour enabledTint { 0x80faf2e3 };
const juce::Colour disabledTint { 0x40faf2e3 };

juce::Image updateIcon()
{
    return QBAssets::image (ContainerBinaryData::QBIconUpdate_png, ContainerBinaryData::QBIconUpdate_pngSize);
}

juce::Image updateNoticeIcon()
{
    return QBAssets::image (ContainerBinaryData::QBHeaderUpdateNotification_png,
                            ContainerBinaryData::QBHeaderUpdateNotification_pngSize);
}
} // namespace

// The listener is made once and holds a reference to this menu; each open() registers it again,
// and both its press handler and its destructor take it off the desktop.
QBMenu::QBMenu (QBProcessor* owner)
    : globalListener (std::make_unique<GlobalMouseListener<QBMenu>> (*this)),
      font (juce::Font (QBAssets::interMedium()).withHeight ((float) fontHeight)),
      processor (owner)
{
    setVisible (false);
}

QBMenu::~QBMenu()
{
    updateStatus.removeListener (this);
}

void QBMenu::addItem (MenuItemInfo item)
{
    items.push_back (std::move (item));
    repaint();
}

void QBMenu::addStandardItems (Actions actions)
{
    addItem ({ updateIcon(), "Network failed", std::move (actions.showUpdateDialog), false });
    addItem ({ QBAssets::image (ContainerBinaryData::QBIconManual_png, ContainerBinaryData::QBIconManual_pngSize),
               "Manual", std::move (actions.openManual), true });
    addItem ({ QBAssets::image (ContainerBinaryData::QBIconAbout_png, ContainerBinaryData::QBIconAbout_pngSize),
               "About", std::move (actions.showAboutDialog), true });

    // Without a processor the value stays unbound and reads as 0, so the first row keeps its
    // "Network failed" state.
    if (processor != nullptr)
    {
        updateStatus.referTo (processor->getUpdateStatus());
        updateStatus.addListener (this);
    }

    // An update found before the editor opened shows at once.
    valueChanged (updateStatus);
}

void QBMenu::open()
{
    setVisible (true);
    juce::Desktop::getInstance().addGlobalMouseListener (globalListener.get());
}

double QBMenu::getMenuHeight() const
{
    return 2 * verticalMargin + (double) items.size() * rowHeight;
}

int QBMenu::rowAt (int y) const
{
    // Rows begin below the corner and the top margin, each truncated to int: 14 + 16 = 30. With
    // rows 84 high, y = 120 gives d = 90 and row 1, while any y below 30 gives -1.
    const int d = y - ((int) cornerSize + (int) verticalMargin);

    if (d < 0 || d >= (int) items.size() * (int) rowHeight)
        return -1;

    return (int) (d / rowHeight);
}

std::vector<juce::Rectangle<int>> QBMenu::getRowAreas() const
{
    const int top = juce::jmin (getHeight(), (int) cornerSize);
    juce::Rectangle<int> area ((int) sideMargin, top + (int) verticalMargin,
                               juce::jmax (0, getWidth() - 2 * (int) sideMargin),
                               juce::jmax (0, getHeight() - top - 2 * (int) verticalMargin));

    std::vector<juce::Rectangle<int>> rows;

    for (size_t i = 0; i < items.size(); ++i)
    {
        // Slots are cut from the top, each clamped to the height left, so a menu shorter than its
        // rows gets squashed or empty rows instead of rows past its bottom edge. There is always
        // one rectangle per item, which lets paint index items with the same i.
        auto slot = area.removeFromTop (juce::jmin (area.getHeight(), (int) rowHeight));
        rows.push_back (slot.reduced ((int) rowInsetX, (int) rowInsetY));
    }

    return rows;
}

//==================================================================================================
void QBMenu::mouseMove (const juce::MouseEvent& e)
{
    const int row = rowAt (e.y);

    if (row != hoveredIndex)
    {
        hoveredIndex = row;
        repaint();
    }
}

void QBMenu::mouseExit (const juce::MouseEvent&)
{
    if (hoveredIndex != -1)
    {
        hoveredIndex = -1;
        repaint();
    }
}

// The menu itself closes through the global listener, which hears this press too.
void QBMenu::mouseDown (const juce::MouseEvent& e)
{
    // Acts on the row that mouseMove last found, not on e.y; the range check covers -1 and a list
    // that has changed since that move.
    if (! e.mods.isLeftButtonDown() || hoveredIndex < 0 || hoveredIndex >= (int) items.size())
        return;

    const auto& item = items[(size_t) hoveredIndex];

    if (item.enabled && item.onClick != nullptr)
        item.onClick();
}

void QBMenu::paint (juce::Graphics& g)
{
    g.setColour (panelColour);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), (float) cornerSize);

    const auto rows = getRowAreas();

    for (size_t i = 0; i < rows.size(); ++i)
        _paintButton (g, rows[i], items[i], hoveredIndex == (int) i);
}

void QBMenu::resized()
{
}

void QBMenu::valueChanged (juce::Value& value)
{
    if (! value.refersToSameSourceAs (updateStatus) || items.empty())
        return;

    auto& row = items.front();

    // Status 2 turns the row into an enabled update action and 1 disables it. 0, or any other
    // number, falls back to the disabled network-failure row.
    switch ((int) updateStatus.getValue())
    {
        case 2:
            row.text = "Update now!";
            row.icon = updateNoticeIcon();
            row.enabled = true;
            break;

        case 1:
            row.text = "Up to date!";
            row.icon = updateIcon();
            row.enabled = false;
            break;

        default:
            row.text = "Network failed";
            row.icon = updateIcon();
            row.enabled = false;
            break;
    }

    repaint();
}

// The icon in a square at the row's left, the caption after a gap; both in the row's tint.
void QBMenu::_paintButton (juce::Graphics& g, juce::Rectangle<int> area, const MenuItemInfo& item, bool hovered)
{
    const auto tint = ! item.enabled ? disabledTint : (hovered ? hoveredTint : enabledTint);
    g.setColour (tint);

    // In a 367-wide menu a row's content is 281 by 42, so the icon square is 42 wide, the gap is
    // min(239, 24) = 24 and the caption starts 66 pixels in. A row narrower than it is tall leaves
    // no gap.
    const int side = juce::jmin (area.getWidth(), area.getHeight());

    if (item.icon.isValid() && item.icon.getWidth() > 0 && item.icon.getHeight() > 0)
        g.drawImage (item.icon, area.withWidth (side).toFloat(), juce::RectanglePlacement::centred, false);

    const int gap = juce::jmin (area.getWidth() - side, (int) rowInsetX);
    g.setFont (font);
    g.drawText (item.text, area.withTrimmedLeft (side + gap), juce::Justification::centredLeft, true);
}

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "container/menu/GlobalMouseListener.h"

#include <functional>
#include <vector>

class QBProcessor;

// The logo menu: a dark rounded panel hanging from the header's left end, one row per item (an
// icon and a caption), the row under the pointer lit. A click on an enabled row runs its action;
// any press anywhere in the program closes the menu.
//
// The first row follows the update status: "Network failed" (no answer, disabled), "Up to date!"
// (disabled) or "Update now!" (opens the update dialog). The actions come from the frame.
class QBMenu : public juce::Component,
               public juce::Value::Listener
{
public:
    struct MenuItemInfo
    {
        juce::Image icon;
        juce::String text;
        std::function<void()> onClick;
        bool enabled = true;
    };

    // What the rows do; the frame supplies them.
    struct Actions
    {
        std::function<void()> showUpdateDialog;
        std::function<void()> openManual;
        std::function<void()> showAboutDialog;
    };

    // Design measures: each a base measure times `scale`.
    static constexpr double scale = 1.2;
    static constexpr double sideMargin = 16 * scale;
    static constexpr double verticalMargin = 14 * scale;
    static constexpr double rowInsetX = 20 * scale;
    static constexpr double rowInsetY = 18 * scale;
    static constexpr double rowHeight = 70 * scale;
    static constexpr double fontHeight = 30 * scale;
    static constexpr double menuWidth = 306 * scale;
    static constexpr double cornerSize = 12 * scale;

    explicit QBMenu (QBProcessor* processor);
    ~QBMenu() override;

    // Appends a row.
    void addItem (MenuItemInfo item);

    // Appends the update, "Manual" and "About" rows with the frame's actions, and binds the update
    // row to the processor's update status (showing it at once).
    void addStandardItems (Actions actions);

    // Shows the menu and starts listening for the press that closes it.
    void open();

    // 2 x vertical margin + the rows.
    double getMenuHeight() const;

    // The row at height y of the menu, or -1.
    int rowAt (int y) const;

    // The content rectangle of each row (inside its slot's insets) at the menu's current size.
    std::vector<juce::Rectangle<int>> getRowAreas() const;

    const std::vector<MenuItemInfo>& getItems() const noexcept { return items; }
    int getHoveredIndex() const noexcept { return hoveredIndex; }

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void valueChanged (juce::Value& value) override;

private:
    void _paintButton (juce::Graphics& g, juce::Rectangle<int> area, const MenuItemInfo& item, bool hovered);

    std::vector<MenuItemInfo> items;
    std::unique_ptr<GlobalMouseListener<QBMenu>> globalListener;
    juce::Font font;
    int hoveredIndex = -1;
    QBProcessor* processor;
    juce::Value updateStatus;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QBMenu)
};

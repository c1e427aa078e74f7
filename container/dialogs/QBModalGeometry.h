#pragma once

#include <juce_graphics/juce_graphics.h>

// Where a dialog puts its box and content, from the dialog's own size W x H (the whole frame).
//
//   box size      H < W: height MH = clamp (H / 2, 450, 900), width MW = 1.5 MH;
//                 otherwise MW = 2/3 W and MH = MW / 1.5 (each truncated)
//   box           centred: ((W - MW) / 2, (H - MH) / 2, MW, MH)
//   corner size   0.044 MH
//   font height   18 + (clamp (MH, 450, 900) - 450) * 18 / 450, so 18..36
//   title         e = 0.044 MH, c = clamp (H, 600, 900) - 600:
//                 (0, box y + int (e (1 + c / 300)), W, int (e (2.2 + 0.55 c / 300)))
//   inner         the box less m = int (0.088 MH) on every side, its top moved down to the
//                 title's bottom (height not below 0)
//   close button  a square of side g = int (0.044 MH) at (box right - 2g, box y + g)
struct QBModalGeometry
{
    explicit QBModalGeometry (int width, int height);

    int width, height;
    juce::Rectangle<int> box;
    float cornerSize;
    float fontHeight;
    juce::Rectangle<int> title;
    juce::Rectangle<int> inner;
    juce::Rectangle<int> closeButton;
};

#pragma once

#include "container/widgets/QBFadingImageButton.h"

// The preset strip's buttons: previous above next at its right end, the favourite heart at its
// left end. Each fades between its state opacities.

class ArrowUp : public QBFadingImageButton
{
public:
    ArrowUp();
};

class ArrowDown : public QBFadingImageButton
{
public:
    ArrowDown();
};

// Toggled by clicks, initially off; while on it shows the solid heart.
class FavouriteButton : public QBFadingImageButton
{
public:
    FavouriteButton();
};

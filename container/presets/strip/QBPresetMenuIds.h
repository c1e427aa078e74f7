#pragma once

// The ids of the preset menu. With N factory presets and F favourites:
//   1 .. N        factory preset id - 1
//   N + 1 and up  user preset id - N - 1, in the user list's order
//   -F - 3 .. -4  favourite id + F + 3, in the favourites' order
//   -1, -2, -3    the commands; 0 the menu closed without a choice
namespace QBPresetMenuIds
{
constexpr int closed = 0;
constexpr int loadPresetFrom = -1;
constexpr int savePreset = -2;
constexpr int savePresetAs = -3;

constexpr int factoryId (int index) { return index + 1; }
constexpr int factoryIndex (int id) { return id - 1; }

constexpr int userIndex (int id, int numFactory) { return id - numFactory - 1; }

// Favourite i of F has the id i - F - 3, so the last favourite is always -4.
constexpr int favouriteId (int index, int numFavourites) { return index - numFavourites - 3; }
constexpr int favouriteIndex (int id, int numFavourites) { return id + numFavourites + 3; }
constexpr bool isFavourite (int id) { return id <= -4; }
} // namespace QBPresetMenuIds

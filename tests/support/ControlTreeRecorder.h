#pragma once

// Records every box and control an engine declares, with its kind, range and metadata, while
// also filing it in the registry like any MapUI, so tests can check the declared tree and then
// drive the engine by name.

#include "source/dsp/engines/MapUI.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

struct DeclaredItem
{
    std::string path;
    std::string kind;   // "vbox", "hbox", "tbox", "button", "checkbutton", "hslider", "vslider", "nentry", "hbargraph", "vbargraph"
    float init = 0.0f, min = 0.0f, max = 0.0f, step = 0.0f;
    std::map<std::string, std::string> metadata;
    float* zone = nullptr;
    std::vector<std::pair<std::string, std::string>> declarations;   // as declared, in order

    bool isBox() const { return kind.size() == 4 && kind.compare (1, 3, "box") == 0; }
};

class ControlTreeRecorder : public MapUI
{
public:
    std::vector<DeclaredItem> items;

    void openTabBox (const char* label) override        { recordBox (label, "tbox"); MapUI::openTabBox (label); }
    void openHorizontalBox (const char* label) override { recordBox (label, "hbox"); MapUI::openHorizontalBox (label); }
    void openVerticalBox (const char* label) override   { recordBox (label, "vbox"); MapUI::openVerticalBox (label); }

    void addButton (const char* label, float* zone) override
    {
        record (label, "button", zone, 0, 0, 0, 0);
        MapUI::addButton (label, zone);
    }
    void addCheckButton (const char* label, float* zone) override
    {
        record (label, "checkbutton", zone, 0, 0, 0, 0);
        MapUI::addCheckButton (label, zone);
    }
    void addHorizontalSlider (const char* label, float* zone, float init, float min, float max, float step) override
    {
        record (label, "hslider", zone, init, min, max, step);
        MapUI::addHorizontalSlider (label, zone, init, min, max, step);
    }
    void addVerticalSlider (const char* label, float* zone, float init, float min, float max, float step) override
    {
        record (label, "vslider", zone, init, min, max, step);
        MapUI::addVerticalSlider (label, zone, init, min, max, step);
    }
    void addNumEntry (const char* label, float* zone, float init, float min, float max, float step) override
    {
        record (label, "nentry", zone, init, min, max, step);
        MapUI::addNumEntry (label, zone, init, min, max, step);
    }
    void addHorizontalBargraph (const char* label, float* zone, float min, float max) override
    {
        record (label, "hbargraph", zone, 0, min, max, 0);
        MapUI::addHorizontalBargraph (label, zone, min, max);
    }
    void addVerticalBargraph (const char* label, float* zone, float min, float max) override
    {
        record (label, "vbargraph", zone, 0, min, max, 0);
        MapUI::addVerticalBargraph (label, zone, min, max);
    }

    // A declare describes the item that is added (or the box that is opened) next.
    void declare (float*, const char* key, const char* value) override
    {
        pending[key] = value;
        pendingInOrder.emplace_back (key, value);
    }

    const DeclaredItem* find (const std::string& path) const
    {
        for (const auto& item : items)
            if (item.path == path)
                return &item;
        return nullptr;
    }

    // The declared controls, or the opened boxes, in declaration order.
    std::vector<const DeclaredItem*> controls() const { return itemsWhere (false); }
    std::vector<const DeclaredItem*> boxes() const    { return itemsWhere (true); }

private:
    void recordBox (const char* label, const char* kind)
    {
        items.push_back ({ buildPath (label), kind, 0, 0, 0, 0, pending, nullptr, pendingInOrder });
        pending.clear();
        pendingInOrder.clear();
    }

    void record (const char* label, const char* kind, float* zone, float init, float min, float max, float step)
    {
        items.push_back ({ buildPath (label), kind, init, min, max, step, pending, zone, pendingInOrder });
        pending.clear();
        pendingInOrder.clear();
    }

    std::vector<const DeclaredItem*> itemsWhere (bool box) const
    {
        std::vector<const DeclaredItem*> found;
        for (const auto& item : items)
            if (item.isBox() == box)
                found.push_back (&item);
        return found;
    }

    std::map<std::string, std::string> pending;
    std::vector<std::pair<std::string, std::string>> pendingInOrder;
};

// One row of an engine's control table: the key is the ordering key (empty: none), the unit
// the "unit" hint (empty: none). Sliders also carry the "knob" style.
struct ExpectedItem
{
    std::string path, kind;
    float init, min, max, step;
    std::string key, unit;
};

// Checks one declared item against its row, and a control's value after init against its
// declared initial value.
inline void expectDeclared (const DeclaredItem& item, const ExpectedItem& e)
{
    SCOPED_TRACE (e.path);
    EXPECT_EQ (item.path, e.path);
    EXPECT_EQ (item.kind, e.kind);
    EXPECT_FLOAT_EQ (item.init, e.init);
    EXPECT_FLOAT_EQ (item.min, e.min);
    EXPECT_FLOAT_EQ (item.max, e.max);
    EXPECT_FLOAT_EQ (item.step, e.step);
    EXPECT_EQ (item.metadata.count (e.key), e.key.empty() ? 0u : 1u);
    if (! e.unit.empty())
        EXPECT_EQ (item.metadata.count ("unit") ? item.metadata.at ("unit") : "", e.unit);
    if (item.kind == "hslider")
        EXPECT_EQ (item.metadata.count ("style") ? item.metadata.at ("style") : "", "knob");
    if (item.zone != nullptr && item.kind.find ("bargraph") == std::string::npos)
        EXPECT_FLOAT_EQ (*item.zone, e.init) << "initial value after init";
}

#pragma once

// Records every box and control an engine declares, with its kind, range and metadata, while
// also filing it in the registry like any MapUI, so tests can check the declared tree and then
// drive the engine by name.

#include "MapUI.h"

#include <map>
#include <string>
#include <vector>

struct DeclaredItem
{
    std::string path;
    std::string kind;   // "vbox", "hbox", "tbox", "button", "checkbutton", "hslider", "vslider", "nentry", "hbargraph", "vbargraph"
    float init = 0.0f, min = 0.0f, max = 0.0f, step = 0.0f;
    std::map<std::string, std::string> metadata;
    float* zone = nullptr;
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
    void declare (float*, const char* key, const char* value) override { pending[key] = value; }

    const DeclaredItem* find (const std::string& path) const
    {
        for (const auto& item : items)
            if (item.path == path)
                return &item;
        return nullptr;
    }

private:
    void recordBox (const char* label, const char* kind)
    {
        items.push_back ({ buildPath (label), kind, 0, 0, 0, 0, pending, nullptr });
        pending.clear();
    }

    void record (const char* label, const char* kind, float* zone, float init, float min, float max, float step)
    {
        items.push_back ({ buildPath (label), kind, init, min, max, step, pending, zone });
        pending.clear();
    }

    std::map<std::string, std::string> pending;
};

#pragma once

// The control registry of an engine: each control is filed under its path ("/", each enclosing
// box label and "/", then the control's label, blanks turned into "_") and under its bare label.
// Setting a name looks up the path first, then the label, and ignores unknown names silently.

#include "dspFaust.h"

#include <map>
#include <string>
#include <vector>

// The stack of open box labels and the path rule built from it.
class PathBuilder
{
public:
    virtual ~PathBuilder() = default;

    std::string buildPath (const std::string& label) const;

protected:
    std::vector<std::string> boxes;
};

class MapUI : public UI, public PathBuilder
{
public:
    MapUI() = default;
    ~MapUI() override = default;

    void openTabBox (const char* label) override              { pushBox (label); }
    void openHorizontalBox (const char* label) override       { pushBox (label); }
    void openVerticalBox (const char* label) override         { pushBox (label); }
    void closeBox() override;

    void addButton (const char* label, float* zone) override       { addZone (label, zone); }
    void addCheckButton (const char* label, float* zone) override  { addZone (label, zone); }
    void addVerticalSlider (const char* label, float* zone, float, float, float, float) override   { addZone (label, zone); }
    void addHorizontalSlider (const char* label, float* zone, float, float, float, float) override { addZone (label, zone); }
    void addNumEntry (const char* label, float* zone, float, float, float, float) override         { addZone (label, zone); }
    void addHorizontalBargraph (const char* label, float* zone, float, float) override { addZone (label, zone); }
    void addVerticalBargraph (const char* label, float* zone, float, float) override   { addZone (label, zone); }

    void addSoundfile (const char*, const char*, Soundfile**) override {}
    void declare (float*, const char*, const char*) override {}

    // The zone that a name reaches (path first, then bare label), or nullptr.
    float* getZone (const std::string& name) const;

    // Stores the value, unclamped, into the control that the name reaches; unknown names do nothing.
    void setParamValue (const std::string& name, float value);

    const std::map<std::string, float*>& getPathMap() const  { return pathMap; }
    const std::map<std::string, float*>& getLabelMap() const { return labelMap; }

private:
    void pushBox (const char* label);
    void addZone (const char* label, float* zone);

    std::map<std::string, float*> pathMap;
    std::map<std::string, float*> labelMap;
};

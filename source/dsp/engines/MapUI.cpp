/*
 * Files each control's zone under its box path and its bare label, so setParamValue can reach a
 * control by either name.
 */
#include "MapUI.h"

std::string PathBuilder::buildPath (const std::string& label) const
{
    std::string path = "/";

    for (const auto& box : boxes)
        path += box + "/";

    path += label;

    // The blanks are replaced after the join, so box labels change too: box "My Box" with label
    // "Gain" gives "/My_Box/Gain".
    for (auto& c : path)
        if (c == ' ')
            c = '_';

    return path;
}

void MapUI::pushBox (const char* label)
{
    boxes.emplace_back (label != nullptr ? label : "");
}

void MapUI::closeBox()
{
    if (! boxes.empty())
        boxes.pop_back();
}

void MapUI::addZone (const char* label, float* zone)
{
    const std::string name (label != nullptr ? label : "");
    pathMap[buildPath (name)] = zone;
    // A later control with the same bare label replaces this entry, while distinct paths keep both
    // controls reachable.
    labelMap[name] = zone;
}

float* MapUI::getZone (const std::string& name) const
{
    if (auto found = pathMap.find (name); found != pathMap.end())
        return found->second;

    if (auto found = labelMap.find (name); found != labelMap.end())
        return found->second;

    return nullptr;
}

void MapUI::setParamValue (const std::string& name, float value)
{
    if (auto* zone = getZone (name))
        *zone = value;
}

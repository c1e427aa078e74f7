#pragma once

// While a scope of this kind exists, processors are made only so that a tool can read what the
// plug-in is: JUCE's LV2 helper loads the plug-in at build time to write the bundle's description.
// Such a processor starts no update check and touches no user file, so that building reaches no
// network and writes nothing outside the build folder. Every other processor, one per plug-in
// instance in a host, checks for updates as usual.
class QBDescriptionOnly
{
public:
    QBDescriptionOnly() noexcept;
    ~QBDescriptionOnly();

    static bool isActive() noexcept;

    QBDescriptionOnly (const QBDescriptionOnly&) = delete;
    QBDescriptionOnly& operator= (const QBDescriptionOnly&) = delete;
};

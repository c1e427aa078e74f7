#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <juce_audio_processors/format_types/VST3_SDK/pluginterfaces/base/ibstream.h>
#include <juce_audio_processors/format_types/VST3_SDK/pluginterfaces/vst/ivstcomponent.h>

#include <cstring>

// Calling a hosted VST3's component directly, as a host that does not go through JUCE does. For
// programs with their own JUCE with hosting (host tests).
//
// ReadOnlyStream: a VST3 stream over bytes in memory, as a host hands a saved state to
// IComponent::setState. It answers no interface queries and is never deleted through release():
// it lives on the caller's stack.
namespace testing_support
{
class ReadOnlyStream : public Steinberg::IBStream
{
public:
    explicit ReadOnlyStream (juce::MemoryBlock bytes) : data (std::move (bytes)) {}
    virtual ~ReadOnlyStream() = default;

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID, void** object) override
    {
        *object = nullptr;
        return Steinberg::kNoInterface;
    }

    Steinberg::uint32 PLUGIN_API addRef() override  { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    Steinberg::tresult PLUGIN_API read (void* buffer, Steinberg::int32 numBytes, Steinberg::int32* numBytesRead) override
    {
        const auto count = (Steinberg::int32) juce::jlimit ((Steinberg::int64) 0, (Steinberg::int64) data.getSize() - position, (Steinberg::int64) numBytes);
        std::memcpy (buffer, static_cast<const char*> (data.getData()) + position, (size_t) count);
        position += count;

        if (numBytesRead != nullptr)
            *numBytesRead = count;

        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API write (void*, Steinberg::int32, Steinberg::int32*) override
    {
        return Steinberg::kResultFalse;
    }

    Steinberg::tresult PLUGIN_API seek (Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override
    {
        const auto base = mode == kIBSeekCur ? position : mode == kIBSeekEnd ? (Steinberg::int64) data.getSize() : 0;
        position = juce::jlimit ((Steinberg::int64) 0, (Steinberg::int64) data.getSize(), base + pos);

        if (result != nullptr)
            *result = position;

        return Steinberg::kResultTrue;
    }

    Steinberg::tresult PLUGIN_API tell (Steinberg::int64* pos) override
    {
        if (pos != nullptr)
            *pos = position;

        return Steinberg::kResultTrue;
    }

private:
    juce::MemoryBlock data;
    Steinberg::int64 position = 0;
};

// The hosted VST3's component, as JUCE's hosting hands it out; null for any other format.
inline Steinberg::Vst::IComponent* vst3Component (juce::AudioPluginInstance& plugin)
{
    struct Visitor : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { component = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* component = nullptr;
    } visitor;

    plugin.getExtensions (visitor);
    return visitor.component;
}

} // namespace testing_support

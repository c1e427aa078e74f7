#pragma once

#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>

#include <cstring>

// An LV2 host calls the plug-in through plain C functions; a C++ exception that leaves one of them
// ends the host process, and with it every unsaved project. JUCE 7.0.5's LV2 client lets any
// exception out (std::bad_alloc, when the plug-in cannot get memory while it is made, its state is
// read or its window is built). The guarded client (cmake/juce/GuardedLV2Client.cmake) exports these
// descriptors in place of JUCE's: each function calls JUCE's and turns an exception into the
// failure that the function can report (no instance, no window, a state error), or into nothing
// where it reports none. Included only by the guarded client.
namespace nimbra::lv2_barrier
{
template <typename Result, typename Call>
Result orOnException (Result failure, Call&& call) noexcept
{
    try
    {
        return call();
    }
    catch (...)
    {
        return failure;
    }
}

template <typename Call>
void ignoringExceptions (Call&& call) noexcept
{
    try
    {
        call();
    }
    catch (...)
    {
    }
}

template <typename Interface, typename Descriptor>
const Interface* extensionOf (const Descriptor* descriptor, const char* uri) noexcept
{
    if (descriptor == nullptr)
        return nullptr;

    return orOnException<const Interface*> (nullptr, [&] { return static_cast<const Interface*> (descriptor->extension_data (uri)); });
}

// The plug-in's descriptor, around JUCE's (`original`).
template <const LV2_Descriptor* (*original) (uint32_t)>
const LV2_Descriptor* pluginDescriptor (uint32_t index) noexcept
{
    static const LV2_Descriptor* const inner = orOnException<const LV2_Descriptor*> (nullptr, [] { return original (0); });
    static const LV2_State_Interface* const innerState = extensionOf<LV2_State_Interface> (inner, LV2_STATE__interface);

    static const LV2_State_Interface state {
        [] (LV2_Handle instance, LV2_State_Store_Function store, LV2_State_Handle handle, uint32_t flags, const LV2_Feature* const* features)
        {
            return orOnException (LV2_STATE_ERR_UNKNOWN, [&] { return innerState->save (instance, store, handle, flags, features); });
        },
        [] (LV2_Handle instance, LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle, uint32_t flags, const LV2_Feature* const* features)
        {
            return orOnException (LV2_STATE_ERR_UNKNOWN, [&] { return innerState->restore (instance, retrieve, handle, flags, features); });
        }
    };

    static const LV2_Descriptor guarded {
        inner != nullptr ? inner->URI : nullptr,
        [] (const LV2_Descriptor*, double sampleRate, const char* bundlePath, const LV2_Feature* const* features)
        {
            return orOnException<LV2_Handle> (nullptr, [&] { return inner->instantiate (inner, sampleRate, bundlePath, features); });
        },
        [] (LV2_Handle instance, uint32_t port, void* data) { ignoringExceptions ([&] { inner->connect_port (instance, port, data); }); },
        [] (LV2_Handle instance) { ignoringExceptions ([&] { inner->activate (instance); }); },
        [] (LV2_Handle instance, uint32_t sampleCount) { ignoringExceptions ([&] { inner->run (instance, sampleCount); }); },
        [] (LV2_Handle instance) { ignoringExceptions ([&] { inner->deactivate (instance); }); },
        [] (LV2_Handle instance) { ignoringExceptions ([&] { inner->cleanup (instance); }); },
        [] (const char* uri) -> const void*
        {
            if (std::strcmp (uri, LV2_STATE__interface) == 0)
                return innerState != nullptr ? &state : nullptr;

            return orOnException<const void*> (nullptr, [&] { return inner->extension_data (uri); });
        }
    };

    return index == 0 && inner != nullptr ? &guarded : nullptr;
}

// The editor's descriptor, around JUCE's (`original`).
template <const LV2UI_Descriptor* (*original) (uint32_t)>
const LV2UI_Descriptor* uiDescriptor (uint32_t index) noexcept
{
    static const LV2UI_Descriptor* const inner = orOnException<const LV2UI_Descriptor*> (nullptr, [] { return original (0); });
    static const LV2UI_Idle_Interface* const innerIdle = extensionOf<LV2UI_Idle_Interface> (inner, LV2_UI__idleInterface);
    static const LV2UI_Resize* const innerResize = extensionOf<LV2UI_Resize> (inner, LV2_UI__resize);
    static const LV2_Options_Interface* const innerOptions = extensionOf<LV2_Options_Interface> (inner, LV2_OPTIONS__interface);

    // The idle call runs the editor's pending messages: a failing one is dropped and the window stays.
    static const LV2UI_Idle_Interface idle {
        [] (LV2UI_Handle ui) { return orOnException (0, [&] { return innerIdle->idle (ui); }); }
    };

    static const LV2UI_Resize resize {
        nullptr,
        [] (LV2UI_Feature_Handle ui, int width, int height) { return orOnException (1, [&] { return innerResize->ui_resize (ui, width, height); }); }
    };

    static const LV2_Options_Interface options {
        [] (LV2_Handle ui, LV2_Options_Option* requested)
        {
            return orOnException<uint32_t> (LV2_OPTIONS_ERR_UNKNOWN, [&] { return innerOptions->get (ui, requested); });
        },
        [] (LV2_Handle ui, const LV2_Options_Option* given)
        {
            return orOnException<uint32_t> (LV2_OPTIONS_ERR_UNKNOWN, [&] { return innerOptions->set (ui, given); });
        }
    };

    static const LV2UI_Descriptor guarded {
        inner != nullptr ? inner->URI : nullptr,
        [] (const LV2UI_Descriptor*, const char* pluginUri, const char* bundlePath, LV2UI_Write_Function write,
            LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features)
        {
            return orOnException<LV2UI_Handle> (nullptr, [&] { return inner->instantiate (inner, pluginUri, bundlePath, write, controller, widget, features); });
        },
        [] (LV2UI_Handle ui) { ignoringExceptions ([&] { inner->cleanup (ui); }); },
        [] (LV2UI_Handle ui, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
        {
            ignoringExceptions ([&] { inner->port_event (ui, port, size, format, buffer); });
        },
        [] (const char* uri) -> const void*
        {
            if (std::strcmp (uri, LV2_UI__idleInterface) == 0)
                return innerIdle != nullptr ? &idle : nullptr;

            if (std::strcmp (uri, LV2_UI__resize) == 0)
                return innerResize != nullptr ? &resize : nullptr;

            if (std::strcmp (uri, LV2_OPTIONS__interface) == 0)
                return innerOptions != nullptr ? &options : nullptr;

            return orOnException<const void*> (nullptr, [&] { return inner->extension_data (uri); });
        }
    };

    return index == 0 && inner != nullptr ? &guarded : nullptr;
}
} // namespace nimbra::lv2_barrier

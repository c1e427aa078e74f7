# JUCE 7.0.5's MessageManager::Lock hands the message thread over to a waiting thread through a
# message whose callback, on the message thread, marks the lock as gained, sets the flag that the
# waiting thread checks, and then signals the event it may be asleep on. A waiting thread that
# checks the flag between those last two steps (it has not gone to sleep yet, or woke for another
# reason) takes the lock, does its work and lets go, and may end the lock (a MessageManagerLock at
# the end of its scope) while the message thread is still about to signal that lock's event: a
# write into a stack frame that has gone. AddressSanitizer caught it once in the VST3 wrapper's
# destructor, whose MessageManagerLock the plug-in's message thread signalled after the scope
# had ended.
#
# The message thread holds the message's own critical section for the whole callback; so
# juce_events is built from a copy of its unit whose lock, once gained, passes through that
# critical section before it returns: the message thread is done with the lock by then. The copy
# is made at configure time from the installed JUCE (cmake/juce/GuardedCopy.cmake); if that source
# ever differs from the one this patch was written against, configuration stops. Every target that
# links juce_events (the plug-in's JUCE and the test host's) compiles the copy.

include("${CMAKE_CURRENT_LIST_DIR}/GuardedCopy.cmake")

function(nimbra_guard_message_manager_lock plugin_target)
    set(module_dir "${JUCE_MODULES_DIR}/juce_events")
    set(guarded_dir "${CMAKE_BINARY_DIR}/guarded-events")
    set(guard_file cmake/juce/GuardedMessageManagerLock.cmake)

    # The unit, including the message manager's copy beside it.
    set(unit "${module_dir}/juce_events.cpp")
    nimbra_read_unit_including_copy(unit_source "${unit}" ${guard_file} messages/juce_MessageManager.cpp
                                    "${guarded_dir}/juce_MessageManager.cpp")

    set(manager "${module_dir}/messages/juce_MessageManager.cpp")
    nimbra_read_juce_source(source "${manager}")
    nimbra_guard_replace(source "${manager}" ${guard_file} [=[
        if (lockGained.get() != 0)
        {
            mm->threadWithLock = Thread::getCurrentThreadId();
            return true;
        }
]=] [=[
        if (lockGained.get() != 0)
        {
            // Nimbra: the message thread signals lockedEvent after setting abortWait, inside the
            // message's critical section; once through it, this lock may end as soon as it is let go.
            {
                const ScopedLock messageThreadDone (blockingMessage->ownerCriticalSection);
            }

            mm->threadWithLock = Thread::getCurrentThreadId();
            return true;
        }
]=])

    nimbra_write_guarded_copy("${guarded_dir}/juce_MessageManager.cpp" "${manager}" ${guard_file} "${source}")
    nimbra_write_guarded_copy("${guarded_dir}/juce_events.cpp" "${unit}" ${guard_file} "${unit_source}")

    nimbra_compile_guarded_copy(juce_events juce_events.cpp "${guarded_dir}/juce_events.cpp")
endfunction()

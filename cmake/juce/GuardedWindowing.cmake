# JUCE 7.0.5's Linux window ticks at its display's refresh rate for as long as it exists (100 times
# a second where the display reports no rate, as Xvfb and some remote desktops do), and each tick
# wakes the timer thread and the message thread even when nothing is to be painted: an editor
# standing still in a host cost about 2 % of a core in wake-ups alone.
#
# So juce_gui_basics is built from a copy of its unit whose Linux windowing ticks at the display's
# rate only while there is something to do: a repaint waiting or being shown, or a refresh
# listener attached. Otherwise it ticks four times a second, which still lets JUCE let go of the
# window's back buffer after three seconds unused, and notices a listener that attaches while the
# window rests. A repaint asks for the display-rate tick at once, so a change is painted at the
# next refresh as before, or at once where a component asks for it (a paint asked for at once leaves
# the window at rest), and a painted picture is sent to the display at once rather than at the next
# tick. An opaque window's back buffer is not cleared before it is painted over, and the back buffer
# of a window that closes or rests is kept for half a minute for the next window of about its size.
# A buffer can also be made ahead for a window about to be needed (the plug-in's editor at its
# stored size, source/editor/WindowBufferAhead.h), its pages touched a slice per message, and kept
# until the first window asks for one. The copy is made at configure time from the installed JUCE
# (cmake/juce/GuardedCopy.cmake); if that source ever differs from the one this patch was written
# against, configuration stops. Every target that links juce_gui_basics (the plug-in's JUCE and
# the test host's) compiles the copy.

include("${CMAKE_CURRENT_LIST_DIR}/GuardedCopy.cmake")

function(nimbra_guard_linux_windowing plugin_target)
    set(module_dir "${JUCE_MODULES_DIR}/juce_gui_basics")
    set(guarded_dir "${CMAKE_BINARY_DIR}/guarded-gui")
    set(guard_file cmake/juce/GuardedWindowing.cmake)

    # The unit, including the windowing's copy beside it.
    set(unit "${module_dir}/juce_gui_basics.cpp")
    nimbra_read_unit_including_copy(unit_source "${unit}" ${guard_file} native/juce_linux_Windowing.cpp
                                    "${guarded_dir}/juce_linux_Windowing.cpp")

    set(windowing "${module_dir}/native/juce_linux_Windowing.cpp")
    nimbra_read_juce_source(source "${windowing}")


    nimbra_guard_replace(source "${windowing}" ${guard_file} [=[
    void repaint (const Rectangle<int>& area) override
    {
        if (repainter != nullptr)
            repainter->repaint (area.getIntersection (bounds.withZeroOrigin()));
    }
]=] [=[
    void repaint (const Rectangle<int>& area) override
    {
        if (repainter != nullptr)
            repainter->repaint (area.getIntersection (bounds.withZeroOrigin()));

        // Nimbra: a repaint is painted at the next refresh.
        tickAtDisplayRate();
    }
]=])

    nimbra_guard_replace(source "${windowing}" ${guard_file} [=[
        void repaint (Rectangle<int> area)
        {
            regionsNeedingRepaint.add (area * peer.currentScaleFactor);
        }
]=] [=[
        void repaint (Rectangle<int> area)
        {
            regionsNeedingRepaint.add (area * peer.currentScaleFactor);
        }

        // Nimbra: nothing waits to be painted. A picture still being shown by the display needs
        // no tick of its own: the next repaint, or the resting tick, takes note that it was.
        bool hasNothingPending() const
        {
            return regionsNeedingRepaint.isEmpty();
        }
]=])

    nimbra_guard_replace(source "${windowing}" ${guard_file} [=[
        if (repainter != nullptr)
            repainter->dispatchDeferredRepaints();
    }
]=] [=[
        if (repainter != nullptr)
            repainter->dispatchDeferredRepaints();

        // Nimbra: with nothing left to paint and no listener, the window rests.
        if (vBlankListeners.isEmpty() && (repainter == nullptr || repainter->hasNothingPending()))
            tickAtRest();
        else
            tickAtDisplayRate();
    }
]=])

    nimbra_guard_replace(source "${windowing}" ${guard_file} [=[
            if (vBlankManager.getTimerInterval() != frequencyToUse)
                vBlankManager.startTimerHz (frequencyToUse);
        }
    }
]=] [=[
            // Nimbra: the rate is kept for the ticks that have something to do.
            displayRateHz = frequencyToUse;
            tickAtDisplayRate();
        }
    }

    // Nimbra: the refresh tick at the display's rate while there is something to paint, and four
    // times a second at rest (enough to let go of the back buffer and notice a new listener).
    static constexpr int restingTickMs = 250;
    int displayRateHz = 100;

    void tickAtDisplayRate()
    {
        const auto interval = jmax (1, 1000 / displayRateHz);

        if (vBlankManager.getTimerInterval() != interval)
            vBlankManager.startTimer (interval);
    }

    void tickAtRest()
    {
        if (vBlankManager.getTimerInterval() != restingTickMs)
            vBlankManager.startTimer (restingTickMs);
    }
]=])

    # An opaque window paints every pixel of what it repaints: clearing the back buffer first is
    # work for nothing.
    nimbra_guard_replace(source "${windowing}" ${guard_file} [=[
                if (XWindowSystem::getInstance()->canUseARGBImages())
                    for (auto& i : originalRepaintRegion)
                        image.clear (i - totalArea.getPosition());
]=] [=[
                if (XWindowSystem::getInstance()->canUseARGBImages() && ! peer.getComponent().isOpaque())
                    for (auto& i : originalRepaintRegion)
                        image.clear (i - totalArea.getPosition());
]=])

    # A painted picture goes to the display at once. Xlib keeps requests in its buffer until
    # something flushes it; at the display's rate the next tick did, a few milliseconds later, but a
    # resting window's next tick is a quarter of a second away (a new window showed its first
    # picture that late, and a control let go showed where it landed that late).
    nimbra_guard_replace(source "${windowing}" ${guard_file} [=[
                for (auto& i : originalRepaintRegion)
                   XWindowSystem::getInstance()->blitToWindow (peer.windowH, image, i, totalArea);
]=] [=[
                for (auto& i : originalRepaintRegion)
                   XWindowSystem::getInstance()->blitToWindow (peer.windowH, image, i, totalArea);

                // Nimbra: sent now, not at the next tick, which may be resting.
                {
                    XWindowSystemUtilities::ScopedXLock xLock;
                    X11Symbols::getInstance()->xFlush (XWindowSystem::getInstance()->getDisplay());
                }
]=])

    # A paint asked for at once takes note of pictures the display has shown since (the refresh
    # tick, which did that before, may be resting), and the window rests again after it.
    nimbra_guard_replace(source "${windowing}" ${guard_file} [=[
    void performAnyPendingRepaintsNow() override
    {
        if (repainter != nullptr)
            repainter->performAnyPendingRepaintsNow();
    }
]=] [=[
    void performAnyPendingRepaintsNow() override
    {
        if (repainter != nullptr)
        {
            XWindowSystem::getInstance()->processPendingPaintsForWindow (windowH);
            repainter->performAnyPendingRepaintsNow();

            // Nimbra: painted already, so no tick is needed for it.
            if (vBlankListeners.isEmpty() && repainter->hasNothingPending())
                tickAtRest();
        }
    }
]=])

    # A window's back buffer is shared memory that the system hands over page by page on first touch,
    # in the plug-in and again in the X server: opening an editor window again paid that for a new
    # buffer each time (about 6 MB at 1200 x 1326, a good part of the opening on a virtual machine).
    # The buffer of a window that closes, or that rests unused, is kept for a while for the next
    # window of about its size; one can be made ahead for a window about to open.
    nimbra_guard_replace(source "${windowing}" ${guard_file} [=[
bool juce_areThereAnyAlwaysOnTopWindows()  { return numAlwaysOnTopPeers > 0; }
]=] [=[
bool juce_areThereAnyAlwaysOnTopWindows()  { return numAlwaysOnTopPeers > 0; }

//==============================================================================
// Nimbra: the back buffer of a window that closed or rests, kept for half a minute for the next
// window that needs one of about its size (at least as large, at most twice the area), so that its
// shared memory is not handed over page by page again. The larger of two is kept: an editor's,
// rather than a menu's. A buffer can also be made ahead for a window expected to open: it is kept
// until the first window asks for one, and its pages are touched a slice per message meanwhile, so
// that the window's first paint finds them handed over. Message thread only.
class SpareWindowImage  : private Timer,
                          private DeletedAtShutdown
{
public:
    static constexpr int keptMs = 30000;
    static constexpr int touchedBytesPerMessage = 1 << 20;

    // A buffer for an opaque window of this size (in physical pixels), unless one is kept that
    // would serve it or there is no display.
    static void makeAhead (int width, int height)
    {
        auto* windowing = XWindowSystem::getInstance();

        if (width <= 0 || height <= 0 || ! windowing->isX11Available())
            return;

        const auto argb = windowing->canUseARGBImages();

        if (instance != nullptr && instance->wouldGive (false, argb, width, height))
            return;

        open();
        theInstance().keepMadeAhead (windowing->createImage (false, width, height, argb), argb);

        // The server attaches the shared memory when it reads the request: it must have before the
        // buffer can go (detached and removed here at once), which a window's first picture
        // would otherwise see to.
        XWindowSystemUtilities::ScopedXLock xLock;
        X11Symbols::getInstance()->xSync (windowing->getDisplay(), False);
    }

    // Lets go of a buffer made ahead that no window has asked for.
    static void letGoOfMadeAhead()
    {
        if (instance != nullptr && instance->touchedBytes >= 0)
            instance->letGo();
    }

    // A window exists: buffers may be kept (not while JUCE shuts down, when nothing would let go
    // of them before the display closes).
    static void open() noexcept  { accepting = true; }

    static void offer (Image released, bool semiTransparent, bool argb)
    {
        if (released.isNull() || ! accepting)
            return;

        theInstance().keep (std::move (released), semiTransparent, argb);
    }

    static Image take (bool semiTransparent, bool argb, int width, int height)
    {
        return instance != nullptr ? instance->give (semiTransparent, argb, width, height) : Image();
    }

private:
    SpareWindowImage() = default;

    ~SpareWindowImage() override
    {
        stopTimer();
        instance = nullptr;
        accepting = false;
    }

    static SpareWindowImage& theInstance()
    {
        if (instance == nullptr)
            instance = new SpareWindowImage();

        return *instance;
    }

    static int64 areaOf (int width, int height) noexcept  { return (int64) width * (int64) height; }

    void keep (Image released, bool semiTransparent, bool argb)
    {
        if (image.isValid() && areaOf (image.getWidth(), image.getHeight()) >= areaOf (released.getWidth(), released.getHeight()))
            return;

        image = std::move (released);
        imageIsSemiTransparent = semiTransparent;
        imageIsARGB = argb;
        touchedBytes = -1;
        startTimer (keptMs);
    }

    bool wouldGive (bool semiTransparent, bool argb, int width, int height) const noexcept
    {
        // The size XWindowSystem::createImage would make.
        const auto w = (width + 31) & ~31, h = (height + 31) & ~31;

        return image.isValid() && semiTransparent == imageIsSemiTransparent && argb == imageIsARGB
            && image.getWidth() >= w && image.getHeight() >= h
            && areaOf (image.getWidth(), image.getHeight()) <= 2 * areaOf (w, h);
    }

    Image give (bool semiTransparent, bool argb, int width, int height)
    {
        const auto madeAhead = touchedBytes >= 0;
        touchedBytes = -1;

        if (! wouldGive (semiTransparent, argb, width, height))
        {
            // Made ahead for a window that turned out another size: kept as any other from now.
            if (madeAhead)
                startTimer (keptMs);

            return {};
        }

        stopTimer();
        return std::exchange (image, Image());
    }

    // In place of one kept that would not serve its window.
    void keepMadeAhead (Image made, bool argb)
    {
        stopTimer();
        image = std::move (made);
        imageIsSemiTransparent = false;
        imageIsARGB = argb;
        touchedBytes = 0;
        MessageManager::callAsync (touchSlice);
    }

    // Writes into each page of the next slice of a buffer made ahead the byte it holds.
    static void touchSlice()
    {
        if (instance == nullptr || instance->touchedBytes < 0)
            return;

        const Image::BitmapData pixels (instance->image, Image::BitmapData::readWrite);
        const auto size = (int64) pixels.lineStride * pixels.height;
        auto& touched = instance->touchedBytes;
        const auto end = jmin (size, touched + (int64) touchedBytesPerMessage);

        for (; touched < end; touched += 4096)
        {
            auto* byte = static_cast<volatile uint8*> (pixels.data + touched);
            *byte = *byte;
        }

        if (touched < size)
            MessageManager::callAsync (touchSlice);
    }

    void letGo()
    {
        stopTimer();
        image = Image();
        touchedBytes = -1;
    }

    void timerCallback() override  { letGo(); }

    static inline SpareWindowImage* instance = nullptr;
    static inline bool accepting = false;

    Image image;
    bool imageIsSemiTransparent = false, imageIsARGB = false;
    int64 touchedBytes = -1; // of a buffer made ahead that no window has asked for yet; -1 for any other
};

// Nimbra: for the plug-in's editor preparation (declared in source/editor/WindowBufferAhead.h).
void nimbraMakeWindowBufferAhead (int width, int height)  { SpareWindowImage::makeAhead (width, height); }
void nimbraLetGoOfWindowBufferAhead()                      { SpareWindowImage::letGoOfMadeAhead(); }
]=])

    nimbra_guard_replace(source "${windowing}" ${guard_file} [=[
              isSemiTransparentWindow ((peer.getStyleFlags() & ComponentPeer::windowIsSemiTransparent) != 0)
        {
        }
]=] [=[
              isSemiTransparentWindow ((peer.getStyleFlags() & ComponentPeer::windowIsSemiTransparent) != 0)
        {
            SpareWindowImage::open();
        }

        // Nimbra: the back buffer is kept for the next window.
        ~LinuxRepaintManager()
        {
            SpareWindowImage::offer (std::move (image), isSemiTransparentWindow, useARGBImagesForRendering);
        }
]=])

    nimbra_guard_replace(source "${windowing}" ${guard_file} [=[
            else if (Time::getApproximateMillisecondCounter() > lastTimeImageUsed + 3000)
                image = Image();
]=] [=[
            else if (Time::getApproximateMillisecondCounter() > lastTimeImageUsed + 3000)
                SpareWindowImage::offer (std::exchange (image, Image()), isSemiTransparentWindow, useARGBImagesForRendering);
]=])

    nimbra_guard_replace(source "${windowing}" ${guard_file} [=[
                    image = XWindowSystem::getInstance()->createImage (isSemiTransparentWindow,
                                                                       totalArea.getWidth(), totalArea.getHeight(),
                                                                       useARGBImagesForRendering);
]=] [=[
                    // Nimbra: a kept buffer first.
                    image = SpareWindowImage::take (isSemiTransparentWindow, useARGBImagesForRendering,
                                                    totalArea.getWidth(), totalArea.getHeight());

                    if (image.isNull())
                        image = XWindowSystem::getInstance()->createImage (isSemiTransparentWindow,
                                                                           totalArea.getWidth(), totalArea.getHeight(),
                                                                           useARGBImagesForRendering);
]=])

    nimbra_write_guarded_copy("${guarded_dir}/juce_linux_Windowing.cpp" "${windowing}" ${guard_file} "${source}")
    nimbra_write_guarded_copy("${guarded_dir}/juce_gui_basics.cpp" "${unit}" ${guard_file} "${unit_source}")

    nimbra_compile_guarded_copy(juce_gui_basics juce_gui_basics.cpp "${guarded_dir}/juce_gui_basics.cpp")
endfunction()

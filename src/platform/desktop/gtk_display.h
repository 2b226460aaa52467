#pragma once
// The display on a GTK widget: the shown 8-bit image through the live palette, scaled by a whole
// factor, nearest-neighbour, centred, painted before each present returns.

#include "platform/kit/display.h"

#include <cstdint>
#include <memory>

typedef struct _GtkWidget GtkWidget;
typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace desktop {

class GtkDisplay : public kit::DisplayBackend {
public:
    // The widget (a drawing area, say) must outlive this object. Its "draw" signal repaints
    // the whole frame on exposes and resizes.
    explicit GtkDisplay(GtkWidget* widget);
    ~GtkDisplay() override;
    GtkDisplay(const GtkDisplay&) = delete;
    GtkDisplay& operator=(const GtkDisplay&) = delete;

    void Present(const kit::DisplayFrame& frame, const kit::Rect& changed) override;
    // Where the image sits in the widget now.
    kit::ViewMapping Mapping() const;
    // Paints the current frame, whole, on a cairo context of the widget.
    void Draw(cairo_t* cr);

    // Whether the last present went to the window as a shared-memory image (for tests).
    bool PresentedThroughSharedMemory() const { return sharedPresented_; }

private:
    struct SharedImage;

    void Convert(const kit::DisplayFrame& frame, const kit::Rect& r);
    void Paint(cairo_t* cr, const kit::ViewMapping& m, const kit::Rect& r, bool borders);
    bool PresentShared(const kit::DisplayFrame& frame, const kit::Rect& r,
                       const kit::ViewMapping& m);

    GtkWidget* widget_;
    cairo_surface_t* image_;
    kit::RgbTable table_;
    // image_ holds the shown frame as of this palette version (a shared-memory present leaves
    // it behind; the draw signal then converts it whole).
    uint32_t convertedVersion_ = 0;
    bool converted_ = false;
    unsigned long drawHandler_ = 0;
    // The palette version of the last present, whichever way it went.
    uint32_t presentedVersion_ = 0;
    bool presented_ = false;
    std::unique_ptr<SharedImage> shared_;
    bool sharedFailed_ = false;
    bool sharedPresented_ = false;
};

// A top-level window with a drawing area that shows the display (tests and small tools). The
// GTK library must have been initialised (InitGtk).
class DisplayWindow {
public:
    DisplayWindow(int width, int height, const char* title);
    ~DisplayWindow();
    DisplayWindow(const DisplayWindow&) = delete;
    DisplayWindow& operator=(const DisplayWindow&) = delete;

    // Runs GTK's loop until the window is on screen (at most timeoutMs).
    bool WaitMapped(int timeoutMs);
    GtkDisplay& Display() { return *display_; }
    // The colour 0xRRGGBB of a window pixel as the screen shows it.
    uint32_t ReadPixel(int wx, int wy) const;
    GtkWidget* Area() const { return area_; }

private:
    GtkWidget* window_;
    GtkWidget* area_;
    std::unique_ptr<GtkDisplay> display_;
};

bool InitGtk();

} // namespace desktop

/*
 * Shows a frame of palette indexes in a GTK widget by one of two routes. A present first tries to
 * write scaled pixels into memory shared with the X server; where that is not possible it converts
 * them to a cairo image and paints that in a GDK draw frame. The draw signal paints from the cairo
 * image, taking the frame from kit::ShownFrame. Both routes share the colour table, and a
 * conversion flag with a palette version tells when the cairo image has fallen behind.
 * DisplayWindow puts one such display in a top-level window, with calls to wait until it is mapped
 * and to read pixels back.
 */
#include "platform/desktop/gtk_display.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace desktop {
namespace {

gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer self) {
    static_cast<GtkDisplay*>(self)->Draw(cr);
    // TRUE ends the signal's emission, so no later handler paints over the frame.
    return TRUE;
}

// Nothing lies over the window: no child of its own, and no other window shown beside it or
// beside any of its parents up to the top level (an overlay's controls over the image are drawn
// by GTK, which the cairo path clips around).
bool AloneUnderTheTop(GdkWindow* window, GdkWindow* toplevel) {
    // A child counts here even while hidden; the siblings below count only when viewable, whether
    // or not they overlap. The lists belong to GDK and are not freed.
    if (gdk_window_peek_children(window)) return false;
    for (GdkWindow* w = window; w != toplevel; w = gdk_window_get_parent(w)) {
        GdkWindow* parent = gdk_window_get_parent(w);
        if (!parent) return false;
        for (GList* c = gdk_window_peek_children(parent); c; c = c->next)
            if (c->data != w && gdk_window_is_viewable(GDK_WINDOW(c->data))) return false;
    }
    return true;
}

} // namespace

// The image at the window's scale in a segment the X server reads itself: a present converts
// and scales its rectangle into it and puts it with one request, where the cairo path makes a
// frame surface and composites through it for each present (a small rectangle 40 times a
// second on the character list).
struct GtkDisplay::SharedImage {
    Display* display = nullptr;
    // The top level's id, not the widget's own window, so a put takes top-level coordinates.
    Window window = 0;
    GC gc = nullptr;
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
    // Cairo keeps copies of what it read from the window (a screenshot): each put tells its
    // surface what changed under it.
    cairo_t* cairoWindow = nullptr;
    // Screen pixels per frame pixel. The segment is sized for this value, so another scale needs a
    // new object.
    int scale = 0;
    // Set only after the server has accepted the segment, so a refused one is never detached.
    bool attached = false;

    SharedImage() = default;
    SharedImage(const SharedImage&) = delete;
    SharedImage& operator=(const SharedImage&) = delete;
    // Also cleans up after the early returns of Make, so each part is tested before it is
    // released.
    ~SharedImage() {
        if (cairoWindow) cairo_destroy(cairoWindow);
        if (attached) {
            XShmDetach(display, &segment);
            XFlush(display);
        }
        if (image) {
            image->data = nullptr; // the segment is not the image's to free
            XDestroyImage(image);
        }
        if (segment.shmaddr) shmdt(segment.shmaddr);
        if (gc) XFreeGC(display, gc);
    }

    // Null where the window is not on a local X server with the extension and 0xRRGGBB pixels.
    static std::unique_ptr<SharedImage> Make(GdkWindow* toplevel, int scale) {
        GdkDisplay* gdisplay = gdk_window_get_display(toplevel);
        if (!GDK_IS_X11_DISPLAY(gdisplay) || !GDK_IS_X11_WINDOW(toplevel)) return nullptr;
        Display* dpy = GDK_DISPLAY_XDISPLAY(gdisplay);
        if (!XShmQueryExtension(dpy)) return nullptr;
        GdkVisual* visual = gdk_window_get_visual(toplevel);
        guint32 red = 0, green = 0, blue = 0;
        gdk_visual_get_red_pixel_details(visual, &red, nullptr, nullptr);
        gdk_visual_get_green_pixel_details(visual, &green, nullptr, nullptr);
        gdk_visual_get_blue_pixel_details(visual, &blue, nullptr, nullptr);
        // Table colours are stored in the image unchanged, so the visual's masks must have this
        // layout.
        if (red != 0xFF0000u || green != 0xFF00u || blue != 0xFFu) return nullptr;
        auto s = std::make_unique<SharedImage>();
        s->display = dpy;
        s->window = GDK_WINDOW_XID(toplevel);
        s->scale = scale;
        // Created without pixel memory: the size of the segment comes from bytes_per_line, which
        // is known only after this call.
        s->image = XShmCreateImage(dpy, GDK_VISUAL_XVISUAL(visual), gdk_visual_get_depth(visual),
                                   ZPixmap, nullptr, &s->segment, kit::kScreenWidth * scale,
                                   kit::kScreenHeight * scale);
        if (!s->image || s->image->bits_per_pixel != 32 || s->image->byte_order != LSBFirst)
            return nullptr;
        const size_t bytes = static_cast<size_t>(s->image->bytes_per_line) * s->image->height;
        s->segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
        if (s->segment.shmid < 0) return nullptr;
        void* address = shmat(s->segment.shmid, nullptr, 0);
        // shmat reports failure as -1, not null. The id has to be removed here, since a System V
        // segment otherwise outlives the process.
        if (address == reinterpret_cast<void*>(-1)) {
            shmctl(s->segment.shmid, IPC_RMID, nullptr);
            return nullptr;
        }
        s->segment.shmaddr = s->image->data = static_cast<char*>(address);
        // Read-only for the server; this process still writes through its own mapping.
        s->segment.readOnly = True;
        // A remote server refuses the segment with an error, not a result.
        gdk_x11_display_error_trap_push(gdisplay);
        const Bool attached = XShmAttach(dpy, &s->segment);
        // Waits until the server has handled the attach. Without it an error could arrive after
        // the trap is gone, and the id could be removed before the server holds the segment.
        XSync(dpy, False);
        const bool refused = gdk_x11_display_error_trap_pop(gdisplay) != 0 || !attached;
        // Freed once both sides have let it go.
        shmctl(s->segment.shmid, IPC_RMID, nullptr);
        if (refused) return nullptr;
        s->attached = true;
        XGCValues values{};
        values.graphics_exposures = False;
        s->gc = XCreateGC(dpy, s->window, GCGraphicsExposures, &values);
        // Nothing is drawn through this context: PresentShared needs only its target surface.
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        s->cairoWindow = gdk_cairo_create(toplevel);
        G_GNUC_END_IGNORE_DEPRECATIONS
        return s;
    }
};

// The image is kept at frame size, and Paint does the scaling. The widget must outlive this
// object, because the destructor disconnects from it.
GtkDisplay::GtkDisplay(GtkWidget* widget)
    : widget_(widget), image_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, kit::kScreenWidth,
                                                         kit::kScreenHeight)) {
    drawHandler_ = g_signal_connect(widget_, "draw", G_CALLBACK(OnDraw), this);
}

GtkDisplay::~GtkDisplay() {
    // Cleared only if it is still this display, so another backend set since then stays in place.
    if (kit::GetDisplayBackend() == this) kit::SetDisplayBackend(nullptr);
    if (drawHandler_) g_signal_handler_disconnect(widget_, drawHandler_);
    shared_.reset();
    cairo_surface_destroy(image_);
}

// Worked out afresh from the current allocation, so a resize takes effect at the next present or
// draw.
kit::ViewMapping GtkDisplay::Mapping() const {
    return kit::ComputeViewMapping(gtk_widget_get_allocated_width(widget_),
                                   gtk_widget_get_allocated_height(widget_));
}

void GtkDisplay::Convert(const kit::DisplayFrame& frame, const kit::Rect& r) {
    // Cairo needs a flush before its pixels are written directly and a dirty mark after, or it may
    // use stale contents. Rectangle edges are inclusive: columns 10 to 19 are 10 wide, hence the +
    // 1.
    cairo_surface_flush(image_);
    auto* base = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(image_));
    kit::ConvertToRgb(frame, r, table_, base, cairo_image_surface_get_stride(image_) / 4);
    cairo_surface_mark_dirty_rectangle(image_, r.minx, r.miny, r.maxx - r.minx + 1,
                                       r.maxy - r.miny + 1);
}

void GtkDisplay::Paint(cairo_t* cr, const kit::ViewMapping& m, const kit::Rect& r, bool borders) {
    // Blackens the whole clip, which covers the margins around the image; a present leaves them
    // alone.
    if (borders) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
    }
    cairo_save(cr);
    cairo_translate(cr, m.offsetX, m.offsetY);
    cairo_scale(cr, m.scale, m.scale);
    cairo_rectangle(cr, r.minx, r.miny, r.maxx - r.minx + 1, r.maxy - r.miny + 1);
    cairo_clip(cr);
    cairo_set_source_surface(cr, image_, 0, 0);
    // Nearest keeps each frame pixel a solid block instead of blending it with its neighbours.
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_restore(cr);
}

// True means nothing is left to do, even for an empty rectangle; false sends Present to the cairo
// route. The widget's window must exist.
bool GtkDisplay::PresentShared(const kit::DisplayFrame& frame, const kit::Rect& r,
                               const kit::ViewMapping& m) {
    if (sharedFailed_) return false;
    if (r.Empty()) return true;
    GdkWindow* window = gtk_widget_get_window(widget_);
    GdkWindow* toplevel = gdk_window_get_toplevel(window);
    // Tested at every present, because a covering window may come and go, while a failure of Make
    // below is final for this object.
    if (!AloneUnderTheTop(window, toplevel)) return false;
    if (!shared_ || shared_->scale != m.scale) {
        shared_.reset();
        shared_ = SharedImage::Make(toplevel, m.scale);
        if (!shared_) {
            sharedFailed_ = true;
            return false;
        }
    }
    int x = m.offsetX, y = m.offsetY;
    // Carries the image's origin up to top-level coordinates. With an offset of 8,0 in a window
    // lying at 0,30 in the top level, the result is 8,30.
    for (GdkWindow* w = window; w != toplevel; w = gdk_window_get_parent(w)) {
        double px = 0, py = 0;
        gdk_window_coords_to_parent(w, x, y, &px, &py);
        x = static_cast<int>(px), y = static_cast<int>(py);
    }
    const auto& rgb = table_.For(frame);
    const int s = m.scale;
    const int stride = shared_->image->bytes_per_line / 4;
    auto* base = reinterpret_cast<uint32_t*>(shared_->image->data);
    const int w = r.maxx - r.minx + 1, h = r.maxy - r.miny + 1;
    for (int row = r.miny; row <= r.maxy; ++row) {
        const uint8_t* src = &frame.pixels[static_cast<size_t>(row) * kit::kScreenWidth];
        uint32_t* dst = base + static_cast<ptrdiff_t>(row) * s * stride;
        for (int col = r.minx; col <= r.maxx; ++col) {
            const uint32_t c = rgb[src[col]];
            for (int k = 0; k < s; ++k) dst[col * s + k] = c;
        }
        for (int k = 1; k < s; ++k)
            std::memcpy(dst + k * stride + r.minx * s, dst + r.minx * s,
                        static_cast<size_t>(w) * s * 4);
    }
    cairo_surface_t* target = cairo_get_target(shared_->cairoWindow);
    // The put goes to the window behind cairo's back, so its pending drawing must be out first.
    cairo_surface_flush(target);
    XShmPutImage(shared_->display, shared_->window, shared_->gc, shared_->image, r.minx * s,
                 r.miny * s, x + r.minx * s, y + r.miny * s, static_cast<unsigned>(w * s),
                 static_cast<unsigned>(h * s), False);
    XFlush(shared_->display);
    cairo_surface_mark_dirty_rectangle(target, x + r.minx * s, y + r.miny * s, w * s, h * s);
    return true;
}

void GtkDisplay::Present(const kit::DisplayFrame& frame, const kit::Rect& changed) {
    const kit::Rect whole{0, kit::kScreenWidth - 1, 0, kit::kScreenHeight - 1};
    GdkWindow* window = gtk_widget_get_window(widget_);
    const bool shown = window && gtk_widget_get_mapped(widget_);
    // The empty mapping is never used: both routes paint only when the widget is shown.
    const kit::ViewMapping m = shown ? Mapping() : kit::ViewMapping{};
    // A palette change recolours everything shown.
    const bool recolour = !presented_ || presentedVersion_ != frame.paletteVersion;
    presented_ = true;
    presentedVersion_ = frame.paletteVersion;
    // With a new palette the indexes may be the same while their colours differ, so the changed
    // rectangle alone would leave old colours around it.
    sharedPresented_ = shown && PresentShared(frame, recolour ? whole : changed, m);
    if (sharedPresented_) {
        converted_ = false; // the cairo image is left behind: converted whole when next used
        return;
    }
    // The cairo image has its own version because it can miss presents. After several shared ones,
    // the first that falls back here converts the whole frame, not just the last change.
    const bool all = !converted_ || convertedVersion_ != frame.paletteVersion;
    const kit::Rect r = all ? whole : changed;
    if (r.Empty()) return;
    Convert(frame, r);
    converted_ = true;
    convertedVersion_ = frame.paletteVersion;
    // An unmapped widget still gets its image converted, ready for a later draw.
    if (!shown) return;
    // Frame to widget coordinates: at scale 2 and offset 40, columns 10 to 19 become x 60, width
    // 20.
    const cairo_rectangle_int_t area{m.offsetX + r.minx * m.scale, m.offsetY + r.miny * m.scale,
                                     (r.maxx - r.minx + 1) * m.scale,
                                     (r.maxy - r.miny + 1) * m.scale};
    cairo_region_t* region = cairo_region_create_rectangle(&area);
    // Outside the draw signal the frame is painted and flushed now: the client's thread is
    // blocked in a fade or a wait and the main loop does not run.
    GdkDrawingContext* context = gdk_window_begin_draw_frame(window, region);
    cairo_t* cr = gdk_drawing_context_get_cairo_context(context);
    Paint(cr, m, r, false);
    gdk_window_end_draw_frame(window, context);
    cairo_region_destroy(region);
    gdk_display_flush(gdk_window_get_display(window));
}

void GtkDisplay::Draw(cairo_t* cr) {
    const kit::DisplayFrame& frame = kit::ShownFrame();
    // True after a shared present, which leaves the image behind, and before the first conversion.
    if (!converted_ || convertedVersion_ != frame.paletteVersion) {
        Convert(frame, kit::Rect{0, kit::kScreenWidth - 1, 0, kit::kScreenHeight - 1});
        converted_ = true;
        convertedVersion_ = frame.paletteVersion;
    }
    Paint(cr, Mapping(), kit::Rect{0, kit::kScreenWidth - 1, 0, kit::kScreenHeight - 1}, true);
}

DisplayWindow::DisplayWindow(int width, int height, const char* title)
    : window_(gtk_window_new(GTK_WINDOW_TOPLEVEL)), area_(gtk_drawing_area_new()) {
    gtk_window_set_title(GTK_WINDOW(window_), title);
    gtk_window_set_default_size(GTK_WINDOW(window_), width, height);
    gtk_widget_set_app_paintable(area_, TRUE);
    gtk_container_add(GTK_CONTAINER(window_), area_);
    // Made before the window is shown, so the draw handler is connected for the first draw.
    display_ = std::make_unique<GtkDisplay>(area_);
    gtk_widget_show_all(window_);
}

DisplayWindow::~DisplayWindow() {
    // Must go before the window: its destructor disconnects from the drawing area, which dies with
    // the window.
    display_.reset();
    gtk_widget_destroy(window_);
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

// Runs the main loop itself until the deadline. With a timeout of 0 it returns false without
// handling any event.
bool DisplayWindow::WaitMapped(int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
        // A widget without a real allocation reports a width of 1, so being mapped is not enough.
        if (gtk_widget_get_mapped(area_) && gtk_widget_get_allocated_width(area_) > 1) {
            // Let the first draw happen.
            for (int i = 0; i < 20 && gtk_events_pending(); ++i) gtk_main_iteration_do(FALSE);
            return true;
        }
        g_usleep(2000);
    }
    return false;
}

// Gives 0xRRGGBB: bytes 0x12, 0x34, 0x56 become 0x123456. A failed read gives 0, the same as
// black.
uint32_t DisplayWindow::ReadPixel(int wx, int wy) const {
    GdkWindow* window = gtk_widget_get_window(area_);
    if (!window) return 0;
    GdkPixbuf* pb = gdk_pixbuf_get_from_window(window, wx, wy, 1, 1);
    if (!pb) return 0;
    const guchar* p = gdk_pixbuf_read_pixels(pb);
    const uint32_t rgb = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    g_object_unref(pb);
    return rgb;
}

// Returns false where GTK cannot open a display, instead of ending the program. It has to succeed
// before a DisplayWindow is made.
bool InitGtk() { return gtk_init_check(nullptr, nullptr); }

} // namespace desktop

#include "platform/desktop/gtk_display.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>

namespace desktop {
namespace {

gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer self) {
    static_cast<GtkDisplay*>(self)->Draw(cr);
    return TRUE;
}

} // namespace

GtkDisplay::GtkDisplay(GtkWidget* widget)
    : widget_(widget), image_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, kit::kScreenWidth,
                                                         kit::kScreenHeight)) {
    drawHandler_ = g_signal_connect(widget_, "draw", G_CALLBACK(OnDraw), this);
}

GtkDisplay::~GtkDisplay() {
    if (kit::GetDisplayBackend() == this) kit::SetDisplayBackend(nullptr);
    if (drawHandler_) g_signal_handler_disconnect(widget_, drawHandler_);
    cairo_surface_destroy(image_);
}

kit::ViewMapping GtkDisplay::Mapping() const {
    return kit::ComputeViewMapping(gtk_widget_get_allocated_width(widget_),
                                   gtk_widget_get_allocated_height(widget_));
}

void GtkDisplay::Convert(const kit::DisplayFrame& frame, const kit::Rect& r) {
    cairo_surface_flush(image_);
    auto* base = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(image_));
    kit::ConvertToRgb(frame, r, table_, base, cairo_image_surface_get_stride(image_) / 4);
    cairo_surface_mark_dirty_rectangle(image_, r.minx, r.miny, r.maxx - r.minx + 1,
                                       r.maxy - r.miny + 1);
}

void GtkDisplay::Paint(cairo_t* cr, const kit::ViewMapping& m, const kit::Rect& r, bool borders) {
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
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_restore(cr);
}

void GtkDisplay::Present(const kit::DisplayFrame& frame, const kit::Rect& changed) {
    // A palette change recolours everything shown.
    const bool all = !converted_ || convertedVersion_ != frame.paletteVersion;
    const kit::Rect r =
        all ? kit::Rect{0, kit::kScreenWidth - 1, 0, kit::kScreenHeight - 1} : changed;
    if (r.Empty()) return;
    Convert(frame, r);
    converted_ = true;
    convertedVersion_ = frame.paletteVersion;

    GdkWindow* window = gtk_widget_get_window(widget_);
    if (!window || !gtk_widget_get_mapped(widget_)) return;
    const kit::ViewMapping m = Mapping();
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
    display_ = std::make_unique<GtkDisplay>(area_);
    gtk_widget_show_all(window_);
}

DisplayWindow::~DisplayWindow() {
    display_.reset();
    gtk_widget_destroy(window_);
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

bool DisplayWindow::WaitMapped(int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
        while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
        if (gtk_widget_get_mapped(area_) && gtk_widget_get_allocated_width(area_) > 1) {
            // Let the first draw happen.
            for (int i = 0; i < 20 && gtk_events_pending(); ++i) gtk_main_iteration_do(FALSE);
            return true;
        }
        g_usleep(2000);
    }
    return false;
}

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

bool InitGtk() { return gtk_init_check(nullptr, nullptr); }

} // namespace desktop

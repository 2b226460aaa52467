// The GTK back end: one wait over the GLib main context (GTK events, the sockets as extra poll
// descriptors, bounded by the next timer), the game window with its keys and mouse, message
// boxes and the dialogs of the dialog layer. GTK callbacks only queue messages for the client,
// except the modal message box, which dispatches the client's queued messages while it is up.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <poll.h>
#include <time.h>

// The layer's headers first: GLib's TRUE and FALSE macros must not reach win.h.
#include "platform/backend.h"
#include "platform/desktop/desktop.h"
#include "platform/desktop/gtk_display.h"
#include "platform/desktop/gtk_letters.h"
#include "platform/desktop/sdl_audio.h"
#include "platform/dialogs/dialogs.h"
#include "platform/kit/display.h"
#include "platform/settings/secret_store.h"
#include "platform/win/win.h"

#include <gtk/gtk.h>

namespace desktop {
// Install keeps the returned store in g_secrets, because SetSecretStore is handed a plain pointer
// to it.
std::unique_ptr<SecretStore> MakeLibsecretStore(); // secret_store_libsecret.cpp
}

namespace {

// Takes each byte as the code point of the same value, so bytes from 0x80 up become two. 0xE9
// gives 0xC0 | 3 = 0xC3 and then 0x80 | 0x29 = 0xA9.
std::string ToUtf8(std::string_view text) {
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// "&Login ID:" marks its access key with '&' ("&&" is a plain one); GTK marks it with '_'.
std::string Mnemonic(std::string_view text) {
    // "&Login ID:" becomes "_Login ID:", "A && B" becomes "A & B" and "a_b" becomes "a__b", since
    // a single underscore would be read as a mark. The conversion to UTF-8 comes last, so this
    // loop works on single bytes.
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // An '&' at the very end has nothing to mark and falls through to the last branch, which
        // keeps it as it is.
        if (text[i] == '&' && i + 1 < text.size()) {
            out += text[i + 1] == '&' ? "&" : "_";
            // Steps over the second '&' of a pair; otherwise the next round would take it for a
            // new mark.
            if (text[i + 1] == '&') ++i;
        } else if (text[i] == '_') {
            out += "__";
        } else {
            out += text[i];
        }
    }
    return ToUtf8(out);
}

// The way back from ToUtf8, for text typed into an entry. Code points from 0x100 up have no single
// byte here and become '?'. A null pointer gives an empty string.
std::string FromUtf8(const char* text) {
    std::string out;
    for (const char* p = text; p && *p;) {
        gunichar u = g_utf8_get_char_validated(p, -1);
        // GLib returns -1 for an invalid sequence and -2 for an incomplete one. Either ends the
        // conversion and keeps what was read before it.
        if (u == static_cast<gunichar>(-1) || u == static_cast<gunichar>(-2)) break;
        out += u < 0x100 ? static_cast<char>(u) : '?';
        p = g_utf8_next_char(p);
    }
    return out;
}

// ---- Dialogs ---------------------------------------------------------------------------------

struct GtkDialog_ {
    // Stays null for a property sheet page, whose controls live inside the sheet's window. Code
    // that handles both kinds has to test it.
    GtkWidget* window = nullptr;
    // By control id, for Refresh. Controls with id -1 are left out, and of two controls sharing an
    // id the later one is kept.
    std::map<int, GtkWidget*> controls;
    GtkWidget* fixed = nullptr;      // the client area
    // One entry per template control, null included, so an index here is also an index into the
    // template's controls.
    std::vector<GtkWidget*> ordered; // the template's controls in its order
    std::set<int> pictures;          // ids whose text the client never sets
    int width = 0, height = 0;       // the client area in pixels
    // True while this code itself changes a widget. GTK sends the same signals for that as for the
    // player, and the handlers use the flag to tell them apart.
    bool updating = false;
    // Property sheets
    GtkWidget* notebook = nullptr;
    std::vector<GtkWidget*> pageBoxes;
    // Pages whose controls are already in the notebook, so that FillPages can run again without
    // building them twice.
    std::set<HWND> builtPages;
    GtkWidget* applyButton = nullptr;
};

// Mirrors the dialog layer's dialogs in GTK widgets. Values are pulled from the layer in Refresh,
// and what the player does goes back through the layer's Notify calls, PressButton or a posted
// message. A dialog, a sheet and a sheet's page each have their own entry in views_.
class GtkDialogView final : public dialogs::DialogView {
public:
    // The widgets are made on the first show. Hiding keeps them, so a later show finds the same
    // window again.
    void DialogShown(HWND dialog, bool visible) override {
        if (!visible) {
            auto it = views_.find(dialog);
            if (it != views_.end() && it->second.window) gtk_widget_hide(it->second.window);
            return;
        }
        GtkDialog_& v = Build(dialog);
        if (v.window) gtk_widget_show_all(v.window);
    }
    // Destroying the window takes its child widgets and their signal contexts with it. A page has
    // no window of its own, so for a page this just drops the entry.
    void DialogDestroyed(HWND dialog) override {
        auto it = views_.find(dialog);
        if (it == views_.end()) return;
        if (it->second.window) gtk_widget_destroy(it->second.window);
        views_.erase(it);
    }
    void ControlChanged(HWND dialog, int id) override { Refresh(dialog, id); }
    void TitleChanged(HWND dialog) override {
        auto it = views_.find(dialog);
        if (it == views_.end() || !it->second.window) return;
        std::array<char, 256> title{};
        GetWindowText(dialog, title.data(), static_cast<int>(title.size()));
        gtk_window_set_title(GTK_WINDOW(it->second.window), ToUtf8(title.data()).c_str());
    }
    // Also the way in for pages whose dialog did not exist yet when the sheet was built.
    void PageChanged(HWND sheet) override {
        auto it = views_.find(sheet);
        if (it == views_.end() || !it->second.notebook) return;
        FillPages(sheet, it->second);
    }
    bool Has(HWND dialog) const { return views_.count(dialog) > 0; }

    // Runs the GTK main loop itself until the window has settled, so client-visible callbacks can
    // run during the call. The result is false for a dialog without a view, for a sheet (it has no
    // client area of its own) and for a window that does not get mapped in time.
    bool Boxes(HWND dialog, desktop::DialogBoxes& out) {
        auto it = views_.find(dialog);
        if (it == views_.end() || !it->second.fixed) return false;
        GtkWidget* fixed = it->second.fixed;
        // Up to a few seconds for the window to come up and settle.
        const gint64 until = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
        // Counts rounds in a row without events. Twenty rounds of 5 ms make about 100 ms of calm,
        // and any event, or an area not yet mapped, starts the count again.
        int quiet = 0;
        while (g_get_monotonic_time() < until && quiet < 20) {
            bool busy = false;
            while (gtk_events_pending()) {
                gtk_main_iteration_do(FALSE);
                busy = true;
            }
            quiet = busy || !gtk_widget_get_mapped(fixed) ? 0 : quiet + 1;
            g_usleep(5000);
        }
        if (!gtk_widget_get_mapped(fixed)) return false;
        GtkDialog_& v = it->second;
        GtkWidget* top = gtk_widget_get_toplevel(fixed);
        int fx = 0, fy = 0;
        if (!gtk_widget_translate_coordinates(fixed, top, 0, 0, &fx, &fy)) return false;
        out = {};
        out.width = v.width;
        out.height = v.height;
        // The area may be larger than the window lets through. With 400 pixels allocated at offset
        // 8 in a window 380 wide, min(400, 380 - 8) gives 372 shown.
        out.shownWidth = std::min(gtk_widget_get_allocated_width(fixed),
                                  gtk_widget_get_allocated_width(top) - fx);
        out.shownHeight = std::min(gtk_widget_get_allocated_height(fixed),
                                   gtk_widget_get_allocated_height(top) - fy);
        // A control without a widget still adds a box of zeros, which keeps the list in step with
        // the template.
        for (GtkWidget* w : v.ordered) {
            desktop::ControlBox box;
            if (w && gtk_widget_translate_coordinates(w, fixed, 0, 0, &box.x, &box.y)) {
                box.width = gtk_widget_get_allocated_width(w);
                box.height = gtk_widget_get_allocated_height(w);
            }
            out.controls.push_back(box);
        }
        return true;
    }

private:
    // What a signal handler needs to know about its control. Each connection gets its own, owned
    // by the connection and freed through FreeCtx. The id is 0 where the handler does not read it.
    struct Ctx {
        GtkDialogView* view;
        HWND dialog;
        int id;
    };

    // Pixels per dialog unit. Windows scales a template by the dialog font's average letter
    // width (x, per 4 units) and height (y, per 8 units); the desktop's font and its widgets'
    // borders are larger than that 8-point font's, so the units also grow until every control's
    // smallest size fits its place.
    struct Units {
        // These values stand when the font cannot be measured: 4 units across are 6 pixels and 8
        // units down are 13.
        double x = 1.5, y = 1.625;
        int Left(int v) const { return static_cast<int>(std::lround(v * x)); }
        int Top(int v) const { return static_cast<int>(std::lround(v * y)); }
        // From edges, so controls that touch in the template touch here and never overlap.
        int Width(int pos, int size) const { return Left(pos + size) - Left(pos); }
        int Height(int pos, int size) const { return Top(pos + size) - Top(pos); }
    };

    // Adds one style sheet to the whole screen, once per process. Its rules are limited to widgets
    // below the "mv-dialog" class, which BuildControls puts on the client area.
    static void InstallDialogStyle() {
        static bool installed = false;
        if (installed) return;
        installed = true;
        // Windows' controls are a font height plus a few pixels; the theme's paddings and
        // minimum heights would not fit the templates' rows.
        static const char kCss[] =
            ".mv-dialog button { min-height: 0; min-width: 0; padding: 1px 4px; }\n"
            ".mv-dialog entry { min-height: 0; min-width: 0; padding: 1px 3px; }\n"
            ".mv-dialog checkbutton { min-height: 0; padding: 0; }\n"
            ".mv-dialog progressbar trough, .mv-dialog progressbar progress"
            " { min-width: 0; }\n";
        GtkCssProvider* css = gtk_css_provider_new();
        gtk_css_provider_load_from_data(css, kCss, -1, nullptr);
        gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        // The screen holds its own reference to the provider, so the one from creation can go.
        g_object_unref(css);
    }

    // Measures the font the area really has, so the area should already be inside its window.
    static Units FontUnits(GtkWidget* fixed) {
        PangoLayout* layout = gtk_widget_create_pango_layout(
            fixed, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
        int w = 0, h = 0;
        pango_layout_get_pixel_size(layout, &w, &h);
        g_object_unref(layout);
        Units u;
        if (w > 0 && h > 0) {
            // The text has 52 letters, so w / 26 is twice the average width, and adding 1 before
            // halving rounds it. A width of 390 gives 15, then 16 / 2 = 8 pixels, and x = 2.0.
            u.x = ((w / 26 + 1) / 2) / 4.0;
            u.y = h / 8.0;
        }
        return u;
    }

    static int LineHeight(GtkWidget* label) {
        PangoLayout* layout = gtk_widget_create_pango_layout(label, "Xg");
        int w = 0, h = 0;
        pango_layout_get_pixel_size(layout, &w, &h);
        g_object_unref(layout);
        // Layout divides by this, so it must not be 0.
        return std::max(1, h);
    }

    // The smallest width a control can show its content in: a one-row label in one line.
    static int MinWidth(GtkWidget* w, const ControlTemplate& c, const Units& u) {
        int min = 0, natural = 0;
        gtk_widget_get_preferred_width(w, &min, &natural);
        // A label with room for less than two lines must show its text unwrapped, so its natural
        // width counts. With 17-pixel lines, a place 33 pixels high asks for the natural width,
        // while one of 34 may wrap and asks for the minimum.
        if (c.kind == ControlKind::Static && u.Height(c.y, c.height) < 2 * LineHeight(w))
            return natural;
        return min;
    }

    // The theme draws a thin bar; Windows' fills the control's place.
    static void FillHeight(GtkWidget* progress, int height) {
        // Two pixels less than the place and at least 1: a 20-pixel place gives 18px. The height
        // differs from bar to bar, so each bar gets a provider of its own instead of a rule in the
        // shared sheet.
        const std::string css = "progressbar trough, progressbar progress { min-height: " +
                                std::to_string(std::max(1, height - 2)) + "px; }";
        GtkCssProvider* provider = gtk_css_provider_new();
        gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
        gtk_style_context_add_provider(gtk_widget_get_style_context(progress),
                                       GTK_STYLE_PROVIDER(provider),
                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        g_object_unref(provider);
    }

    static void SetPictureText(GtkWidget* w, int width, int height) {
        // The largest lettering of the name that fits the picture's place.
        for (const char* size : {"xx-large", "x-large", "large", "medium", "small"}) {
            const std::string markup =
                std::string("<span size='") + size + "' weight='bold'>Morvandel</span>";
            gtk_label_set_markup(GTK_LABEL(w), markup.c_str());
            int min = 0, natural = 0, minH = 0, naturalH = 0;
            gtk_widget_get_preferred_width(w, &min, &natural);
            gtk_widget_get_preferred_height(w, &minH, &naturalH);
            // Sizes are tried from large to small and the first that fits stays. If none fits, the
            // label keeps the smallest.
            if (natural <= width && naturalH <= height) return;
        }
    }

    // Places the controls once the area sits in its window, so they measure with its style.
    static void Layout(GtkDialog_& v, const DialogTemplate& t) {
        Units u = FontUnits(v.fixed);
        const size_t count = std::min(t.controls.size(), v.ordered.size());
        for (size_t i = 0; i < count; ++i) {
            const ControlTemplate& c = t.controls[i];
            GtkWidget* w = v.ordered[i];
            // Pictures have no say in the scale, because their lettering is chosen later to fit
            // the place they get.
            if (!w || c.width <= 0 || c.kind == ControlKind::Picture) continue;
            // For a need of 50 pixels in 20 units, x becomes 51 / 20 = 2.55. The edges are then 51
            // pixels apart before rounding, which can take away at most one.
            const int need = MinWidth(w, c, u);
            // Any x at least this gives the control `need` pixels, whatever the rounding.
            if (u.Width(c.x, c.width) < need) u.x = std::max(u.x, (need + 1.0) / c.width);
        }
        // The same growth for y. A control 12 units high that needs 26 pixels raises y to 27 / 12
        // = 2.25.
        for (size_t i = 0; i < count; ++i) {
            const ControlTemplate& c = t.controls[i];
            GtkWidget* w = v.ordered[i];
            if (!w || c.height <= 0 || c.kind == ControlKind::Picture) continue;
            int min = 0, natural = 0;
            // A wrapping label gets taller as it gets narrower, so its height is asked for the
            // width that the first pass arrived at.
            gtk_widget_get_preferred_height_for_width(w, u.Width(c.x, c.width), &min, &natural);
            if (u.Height(c.y, c.height) < min) u.y = std::max(u.y, (min + 1.0) / c.height);
        }
        v.width = u.Left(t.width);
        v.height = u.Top(t.height);
        // A dialog's window cannot be resized by the player and takes its size from this request.
        gtk_widget_set_size_request(v.fixed, v.width, v.height);
        for (size_t i = 0; i < count; ++i) {
            const ControlTemplate& c = t.controls[i];
            GtkWidget* w = v.ordered[i];
            if (!w) continue;
            // A template size of 0 still gives the widget one pixel.
            const int width = std::max(1, u.Width(c.x, c.width));
            const int height = std::max(1, u.Height(c.y, c.height));
            if (c.kind == ControlKind::Picture) SetPictureText(w, width, height);
            if (c.kind == ControlKind::Progress) FillHeight(w, height);
            if (c.kind == ControlKind::Static) {
                // Text set later stays inside the label's place too.
                gtk_label_set_ellipsize(GTK_LABEL(w), PANGO_ELLIPSIZE_END);
                // Whole lines that fit the place, and at least one: 34 pixels with 17-pixel lines
                // give 2. Text beyond that ends in an ellipsis.
                gtk_label_set_lines(GTK_LABEL(w), std::max(1, height / LineHeight(w)));
            }
            gtk_widget_set_size_request(w, width, height);
            // BuildControls put the widget at 0, 0; this is where it gets its real place.
            gtk_fixed_move(GTK_FIXED(v.fixed), w, u.Left(c.x), u.Top(c.y));
        }
    }

    // Creates and connects the widgets but gives them neither size nor place. The caller has to
    // put v.fixed into a container and then call Layout.
    void BuildControls(HWND dialog, GtkDialog_& v, const DialogTemplate& t) {
        InstallDialogStyle();
        v.fixed = gtk_fixed_new();
        gtk_style_context_add_class(gtk_widget_get_style_context(v.fixed), "mv-dialog");
        for (const auto& c : t.controls) {
            GtkWidget* w = nullptr;
            // Entries and frames take the plain text; labels, check boxes and buttons take the
            // form with the access key marked.
            const std::string text = ToUtf8(c.text);
            const std::string label = Mnemonic(c.text);
            switch (c.kind) {
            case ControlKind::Static:
                w = gtk_label_new_with_mnemonic(label.c_str());
                gtk_label_set_line_wrap(GTK_LABEL(w), TRUE);
                gtk_label_set_xalign(GTK_LABEL(w), 0);
                gtk_label_set_yalign(GTK_LABEL(w), 0);
                break;
            case ControlKind::Edit:
            case ControlKind::Password:
            case ControlKind::ReadOnlyEdit:
                w = gtk_entry_new();
                // An entry asks for a fairly wide minimum by default. MinWidth would see that and
                // stretch the whole dialog to make room for it.
                gtk_entry_set_width_chars(GTK_ENTRY(w), 1);
                gtk_entry_set_text(GTK_ENTRY(w), text.c_str());
                if (c.kind == ControlKind::Password) {
                    gtk_entry_set_visibility(GTK_ENTRY(w), FALSE);
                    gtk_entry_set_input_purpose(GTK_ENTRY(w), GTK_INPUT_PURPOSE_PASSWORD);
                }
                if (c.kind == ControlKind::ReadOnlyEdit) {
                    gtk_editable_set_editable(GTK_EDITABLE(w), FALSE);
                    // Read-only fields are passed over when the focus moves with Tab.
                    gtk_widget_set_can_focus(w, FALSE);
                }
                // Enter in the field presses the window's default button, which Build sets.
                gtk_entry_set_activates_default(GTK_ENTRY(w), TRUE);
                // Connected after the template's text was put in, so that first text is not
                // reported as an edit.
                g_signal_connect_data(w, "changed", G_CALLBACK(OnEntryChanged),
                                      new Ctx{this, dialog, c.id}, FreeCtx, GConnectFlags(0));
                break;
            case ControlKind::CheckBox:
                w = gtk_check_button_new_with_mnemonic(label.c_str());
                g_signal_connect_data(w, "toggled", G_CALLBACK(OnToggled),
                                      new Ctx{this, dialog, c.id}, FreeCtx, GConnectFlags(0));
                break;
            case ControlKind::Button:
            case ControlKind::DefaultButton:
                w = gtk_button_new_with_mnemonic(label.c_str());
                // Build looks for this property to find the button to make the default. It cannot
                // be done here, as the button is not in a window yet.
                if (c.kind == ControlKind::DefaultButton) gtk_widget_set_can_default(w, TRUE);
                g_signal_connect_data(w, "clicked", G_CALLBACK(OnClicked),
                                      new Ctx{this, dialog, c.id}, FreeCtx, GConnectFlags(0));
                break;
            case ControlKind::Progress: w = gtk_progress_bar_new(); break;
            case ControlKind::Picture: w = gtk_label_new(nullptr); break;
            case ControlKind::Frame:
                w = gtk_frame_new(text.empty() ? nullptr : text.c_str());
                break;
            case ControlKind::Separator: w = gtk_separator_new(GTK_ORIENTATION_HORIZONTAL); break;
            }
            // Pushed even when null, or the indices would no longer match the template's.
            v.ordered.push_back(w);
            if (!w) continue;
            gtk_widget_show(w); // hidden widgets measure as nothing
            gtk_fixed_put(GTK_FIXED(v.fixed), w, 0, 0);
            // Template controls with id -1 cannot be addressed by the client, so Refresh has no
            // need to find them.
            if (c.id != -1) v.controls[c.id] = w;
            // Tells Refresh to leave this label alone; a picture is a label too, and its lettering
            // would be replaced by the control's text.
            if (c.kind == ControlKind::Picture) v.pictures.insert(c.id);
        }
    }

    // Makes the view on the first call and returns the existing one afterwards. The new entry is
    // in views_ before its widgets exist, because Refresh looks it up there.
    GtkDialog_& Build(HWND dialog) {
        auto [it, fresh] = views_.try_emplace(dialog);
        GtkDialog_& v = it->second;
        if (!fresh) return v;
        std::array<char, 256> title{};
        GetWindowText(dialog, title.data(), static_cast<int>(title.size()));
        v.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_title(GTK_WINDOW(v.window), ToUtf8(title.data()).c_str());
        gtk_window_set_resizable(GTK_WINDOW(v.window), FALSE);
        gtk_window_set_position(GTK_WINDOW(v.window), GTK_WIN_POS_CENTER);
        g_signal_connect_data(v.window, "delete-event", G_CALLBACK(OnDelete),
                              new Ctx{this, dialog, 0}, FreeCtx, GConnectFlags(0));
        // A dialog without a template is taken to be a property sheet.
        if (const DialogTemplate* t = dialogs::TemplateOf(dialog)) {
            BuildControls(dialog, v, *t);
            gtk_container_add(GTK_CONTAINER(v.window), v.fixed);
            // Must follow the line above: until the area is in the window, the controls do not
            // measure with the window's style.
            Layout(v, *t);
            for (auto& [id, w] : v.controls) {
                // Values set before the first show found no view and were dropped by Refresh, so
                // the current ones are fetched here.
                Refresh(dialog, id);
                if (gtk_widget_get_can_default(w)) {
                    gtk_window_set_default(GTK_WINDOW(v.window), w);
                }
            }
        } else {
            BuildSheet(dialog, v);
        }
        return v;
    }

    // Makes a tab for each page at once, with an empty box inside. FillPages puts the controls in
    // as the page dialogs come into being.
    void BuildSheet(HWND sheet, GtkDialog_& v) {
        GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
        gtk_container_set_border_width(GTK_CONTAINER(box), 8);
        v.notebook = gtk_notebook_new();
        gtk_box_pack_start(GTK_BOX(box), v.notebook, TRUE, TRUE, 0);
        const int pages = dialogs::PageCount(sheet);
        for (int i = 0; i < pages; ++i) {
            GtkWidget* pageBox = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
            // A page without a template still gets its tab, with an empty title, so tab numbers
            // stay equal to page numbers.
            const DialogTemplate* t = dialogs::PageTemplate(sheet, i);
            gtk_notebook_append_page(GTK_NOTEBOOK(v.notebook), pageBox,
                                     gtk_label_new(ToUtf8(t ? t->title : "").c_str()));
            v.pageBoxes.push_back(pageBox);
        }
        GtkWidget* buttons = gtk_button_box_new(GTK_ORIENTATION_HORIZONTAL);
        gtk_button_box_set_layout(GTK_BUTTON_BOX(buttons), GTK_BUTTONBOX_END);
        gtk_box_set_spacing(GTK_BOX(buttons), 6);
        const std::pair<const char*, int> labels[] = {
            {"OK", IDOK}, {"Cancel", IDCANCEL}, {"_Apply", IDC_SHEET_APPLY}};
        for (auto [label, id] : labels) {
            GtkWidget* b = gtk_button_new_with_mnemonic(label);
            g_signal_connect_data(b, "clicked", G_CALLBACK(OnSheetButton), new Ctx{this, sheet, id},
                                  FreeCtx, GConnectFlags(0));
            gtk_container_add(GTK_CONTAINER(buttons), b);
            // Kept because FillPages turns it on and off with the sheet's changed state.
            if (id == IDC_SHEET_APPLY) v.applyButton = b;
        }
        gtk_box_pack_start(GTK_BOX(box), buttons, FALSE, FALSE, 0);
        gtk_container_add(GTK_CONTAINER(v.window), box);
        // Connected after the pages were added: GTK switches to the first page as it is appended,
        // and that must not reach the client as a choice of the player.
        g_signal_connect_data(v.notebook, "switch-page", G_CALLBACK(OnSwitchPage),
                              new Ctx{this, sheet, 0}, FreeCtx, GConnectFlags(0));
        FillPages(sheet, v);
    }

    // Brings the notebook in line with the dialog layer: builds pages that have a dialog by now,
    // selects the current page and sets the Apply button. It can be called any number of times.
    void FillPages(HWND sheet, GtkDialog_& v) {
        for (int i = 0; i < static_cast<int>(v.pageBoxes.size()); ++i) {
            HWND page = dialogs::PageDialog(sheet, i);
            // A page whose dialog does not exist yet is passed over and picked up by a later call.
            if (!page || v.builtPages.count(page)) continue;
            const DialogTemplate* t = dialogs::TemplateOf(page);
            if (!t) continue;
            // Adds to views_ while v still refers to another of its entries. That works because
            // inserting into a std::map leaves references to its elements valid.
            GtkDialog_& pv = views_[page];
            BuildControls(page, pv, *t);
            gtk_box_pack_start(GTK_BOX(v.pageBoxes[i]), pv.fixed, TRUE, TRUE, 0);
            // After the packing, so the controls measure with the sheet window's style.
            Layout(pv, *t);
            gtk_widget_show_all(v.pageBoxes[i]);
            v.builtPages.insert(page);
            for (auto& [id, w] : pv.controls) Refresh(page, id);
        }
        const int current = dialogs::CurrentPage(sheet);
        if (current >= 0 && gtk_notebook_get_current_page(GTK_NOTEBOOK(v.notebook)) != current) {
            // Without the flag OnSwitchPage would post this change back to the client as if the
            // player had clicked the tab.
            v.updating = true;
            gtk_notebook_set_current_page(GTK_NOTEBOOK(v.notebook), current);
            v.updating = false;
        }
        if (v.applyButton) gtk_widget_set_sensitive(v.applyButton, dialogs::SheetChanged(sheet));
    }

    // Copies one control's state from the dialog layer to its widget. An unknown dialog or id is
    // ignored, so changes may be announced before the view exists.
    void Refresh(HWND dialog, int id) {
        auto it = views_.find(dialog);
        if (it == views_.end()) return;
        GtkDialog_& v = it->second;
        auto c = v.controls.find(id);
        if (c == v.controls.end()) return;
        GtkWidget* w = c->second;
        v.updating = true;
        if (GTK_IS_ENTRY(w)) {
            const std::string text = ToUtf8(dialogs::ControlText(dialog, id));
            // Setting an entry's text resets its cursor and selection, so equal text is left
            // alone. Otherwise an edit that comes back here as a change would disturb the player's
            // typing.
            if (text != gtk_entry_get_text(GTK_ENTRY(w)))
                gtk_entry_set_text(GTK_ENTRY(w), text.c_str());
        } else if (GTK_IS_CHECK_BUTTON(w)) {
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w), dialogs::Checked(dialog, id));
        } else if (GTK_IS_PROGRESS_BAR(w)) {
            // At least 1, so a bar without a range does not divide by zero. Position 30 of 120
            // gives a fraction of 0.25.
            const int max = std::max(1, dialogs::ProgressMax(dialog, id));
            gtk_progress_bar_set_fraction(
                GTK_PROGRESS_BAR(w), static_cast<double>(dialogs::ProgressPos(dialog, id)) / max);
        } else if (GTK_IS_LABEL(w) && !v.pictures.count(id)) {
            gtk_label_set_text(GTK_LABEL(w), ToUtf8(dialogs::ControlText(dialog, id)).c_str());
        }
        v.updating = false;
        // Sends what GDK has queued to the display without waiting for the next turn of the main
        // loop.
        gdk_display_flush(gdk_display_get_default());
    }

    // A dialog without a view counts as updating, so a late signal for it is dropped and not
    // passed to the dialog layer.
    bool Updating(HWND dialog) {
        auto it = views_.find(dialog);
        return it == views_.end() || it->second.updating;
    }

    // GLib calls this when the connection goes, which happens at the latest when the widget is
    // destroyed.
    static void FreeCtx(gpointer data, GClosure*) { delete static_cast<Ctx*>(data); }
    static void OnEntryChanged(GtkEditable* e, gpointer data) {
        auto* c = static_cast<Ctx*>(data);
        if (c->view->Updating(c->dialog)) return;
        dialogs::NotifyEdited(c->dialog, c->id, FromUtf8(gtk_entry_get_text(GTK_ENTRY(e))));
    }
    static void OnToggled(GtkToggleButton* b, gpointer data) {
        auto* c = static_cast<Ctx*>(data);
        if (c->view->Updating(c->dialog)) return;
        dialogs::NotifyToggled(c->dialog, c->id, gtk_toggle_button_get_active(b));
    }
    static void OnClicked(GtkButton*, gpointer data) {
        auto* c = static_cast<Ctx*>(data);
        dialogs::PressButton(c->dialog, c->id);
    }
    // Posts the command, so the sheet handles it from the message queue and not inside the GTK
    // callback.
    static void OnSheetButton(GtkButton*, gpointer data) {
        auto* c = static_cast<Ctx*>(data);
        PostMessage(c->dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(c->id), 0), 0);
    }
    // The new page's index travels in lParam, with IDC_SHEET_TAB as the command id.
    static void OnSwitchPage(GtkNotebook*, GtkWidget*, guint page, gpointer data) {
        auto* c = static_cast<Ctx*>(data);
        if (c->view->Updating(c->dialog)) return;
        PostMessage(c->dialog, WM_COMMAND, MAKEWPARAM(IDC_SHEET_TAB, 0), static_cast<LPARAM>(page));
    }
    static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
        auto* c = static_cast<Ctx*>(data);
        PostMessage(c->dialog, WM_CLOSE, 0, 0);
        // TRUE keeps GTK from destroying the window. The client decides what WM_CLOSE does, and
        // the widgets go in DialogDestroyed.
        return TRUE;
    }

    // Functions here hold references to entries while others are added, so the container must keep
    // its elements in place, as std::map does.
    std::map<HWND, GtkDialog_> views_;
};

// ---- The back end ------------------------------------------------------------------------------

class GtkBackend final : public platform::Backend {
public:
    // Turns the deadline into a poll timeout: -1 waits without limit, and a deadline already
    // reached gives 0. At time 1000 a deadline of 1016 waits 16 ms. The cap of 1 << 30 ms, about
    // 12 days, keeps the value within an int.
    void Wait(std::optional<std::uint64_t> deadline) override {
        int timeout = -1;
        if (deadline) {
            const std::uint64_t now = platform::clock::NowMs();
            timeout = *deadline > now
                          ? static_cast<int>(std::min<std::uint64_t>(*deadline - now, 1 << 30))
                          : 0;
        }
        // With a message waiting the events are still gathered, but without sleeping.
        if (platform::HasQueuedMessage()) timeout = 0;
        Iterate(timeout);
    }
    // Null means the default context. Its wakeup descriptor is among those Iterate polls, so a
    // wait in progress returns.
    void Wake() override { g_main_context_wakeup(nullptr); }
    void Pump() override {
        // A depth above 0 means the call comes from inside Iterate or a modal loop. The main
        // context must not be run again from there, so only the sockets are looked at.
        if (depth_ > 0) {
            platform::net::PollSocketNotices(0);
            return;
        }
        // Every look at the queue pumps, several times for each message taken: GTK's events
        // are gathered at most once a millisecond (the sockets are polled on each look anyway),
        // or an idle client pays a main-loop iteration for every look.
        if (MonotonicUs() - lastIterateUs_ < kPumpIntervalUs) return;
        Iterate(0);
    }
    void Sleep(std::uint32_t ms) override {
        // 1500 ms become 1 second and 500,000,000 nanoseconds; the nanosecond part must stay below
        // one second.
        timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
        // A signal can end the sleep early. nanosleep then writes the time left into ts, and the
        // loop sleeps on with that.
        while (nanosleep(&ts, &ts) != 0) {
        }
    }

    // Blocks until a button is chosen and returns its id. The owner passed in is not used: the
    // game window, when there is one, is the parent.
    int ShowMessageBox(HWND, std::string_view text, std::string_view caption, UINT type) override {
        if (boxAnswerer_) return boxAnswerer_(text, caption, type);
        GtkMessageType kind = GTK_MESSAGE_OTHER;
        switch (type & MB_ICONMASK) {
        case MB_ICONSTOP: kind = GTK_MESSAGE_ERROR; break;
        case MB_ICONQUESTION: kind = GTK_MESSAGE_QUESTION; break;
        case MB_ICONWARNING: kind = GTK_MESSAGE_WARNING; break;
        case MB_ICONINFORMATION: kind = GTK_MESSAGE_INFO; break;
        }
        // The text goes in as an argument to "%s", so percent signs in it are shown as they are.
        GtkWidget* box =
            gtk_message_dialog_new(game_ ? GTK_WINDOW(game_) : nullptr, GTK_DIALOG_MODAL, kind,
                                   GTK_BUTTONS_NONE, "%s", ToUtf8(text).c_str());
        gtk_window_set_title(GTK_WINDOW(box), ToUtf8(caption).c_str());
        gtk_window_set_keep_above(GTK_WINDOW(box), TRUE);
        // Windows centres an ownerless box on the screen; without one GTK puts it in a corner.
        if (!game_ || !gtk_widget_get_visible(game_))
            gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
        struct Button {
            const char* label;
            int id;
        };
        std::vector<Button> buttons;
        switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL: buttons = {{"_OK", IDOK}, {"_Cancel", IDCANCEL}}; break;
        case MB_YESNO: buttons = {{"_Yes", IDYES}, {"_No", IDNO}}; break;
        case MB_YESNOCANCEL:
            buttons = {{"_Yes", IDYES}, {"_No", IDNO}, {"_Cancel", IDCANCEL}};
            break;
        case MB_RETRYCANCEL: buttons = {{"_Retry", IDRETRY}, {"_Cancel", IDCANCEL}}; break;
        case MB_ABORTRETRYIGNORE:
            buttons = {{"_Abort", IDABORT}, {"_Retry", IDRETRY}, {"_Ignore", IDIGNORE}};
            break;
        default: buttons = {{"_OK", IDOK}}; break;
        }
        for (const auto& b : buttons) gtk_dialog_add_button(GTK_DIALOG(box), b.label, b.id);
        // Enter chooses the first button of the set.
        gtk_dialog_set_default_response(GTK_DIALOG(box), buttons.front().id);
        // Lives in this stack frame while the timer holds a pointer to it, so the timer has to be
        // removed before the function returns.
        Closing closing{box, boxCloser_, std::string(text), std::string(caption), type};
        const guint asking = boxCloser_ ? g_timeout_add(10, AskCloser, &closing) : 0;
        int result = GTK_RESPONSE_NONE;
        RunModal([&] { result = gtk_dialog_run(GTK_DIALOG(box)); });
        // Before the box is destroyed, because AskCloser uses it.
        if (asking) g_source_remove(asking);
        gtk_widget_destroy(box);
        // GTK gives negative results when the box is closed without a button. A box with one
        // button then answers IDOK, the others IDCANCEL.
        if (result < 0) result = buttons.size() == 1 ? IDOK : IDCANCEL;
        return result;
    }

    // While a modal GTK loop runs, the client's queued messages (socket notices, timers) still
    // go through; the per-frame work does not run.
    void RunModal(const std::function<void()>& body) {
        // While the depth is above 0 Pump leaves GTK alone, so PumpClient's looks at the queue do
        // not run the main loop within itself. It is a count and not a flag, because a dispatched
        // message can open another modal box.
        ++depth_;
        const guint pump = g_timeout_add(10, PumpClient, nullptr);
        body();
        g_source_remove(pump);
        --depth_;
    }

    void CursorVisibilityChanged(bool visible) override {
        // Remembered even when there is no realized area to apply it to; OnRealize applies it
        // then.
        cursorVisible_ = visible;
        ApplyCursor();
    }

    void WindowCreated(HWND hwnd) override {
        std::array<char, 64> cls{};
        GetClassName(hwnd, cls.data(), static_cast<int>(cls.size()));
        // The first window of this class becomes the game window; further ones are ignored while
        // it exists.
        if (std::strcmp(cls.data(), "Morvandel") == 0 && !game_) CreateGameWindow(hwnd);
    }
    void WindowDestroyed(HWND hwnd) override {
        if (hwnd == gameHwnd_ && game_) {
            // The surface and the display are withdrawn before the widgets they refer to are
            // destroyed, so no one is left holding a pointer to a dead widget.
            desktop::SetGameSurface(nullptr);
            kit::SetDisplayBackend(nullptr);
            display_.reset();
            gtk_widget_destroy(game_);
            game_ = nullptr;
            area_ = nullptr;
            overlay_ = nullptr;
            gameHwnd_ = nullptr;
        }
    }
    // Sorts windows into three kinds: the game window, dialogs with a view of their own, and the
    // rest, which are passed on as controls over the game image.
    void WindowShown(HWND hwnd, bool visible) override {
        if (hwnd == gameHwnd_ && game_) {
            if (visible) {
                gtk_widget_show_all(game_);
                gtk_window_present(GTK_WINDOW(game_));
                // Paint at once: fades block the thread from here on.
                for (int i = 0; i < 20 && gtk_events_pending(); ++i) gtk_main_iteration_do(FALSE);
            } else {
                gtk_widget_hide(game_);
            }
        } else if (IsDialogWindow(hwnd)) {
            dialogView_.DialogShown(hwnd, visible);
        } else {
            desktop::ShowControlView(hwnd, visible);
        }
    }
    void WindowMoved(HWND) override {
        // A new layout of the overlay gives the controls on it their places again.
        if (overlay_) gtk_widget_queue_resize(overlay_);
    }
    void WindowTextChanged(HWND hwnd) override {
        if (IsDialogWindow(hwnd)) dialogView_.TitleChanged(hwnd);
    }

    GtkDialogView& dialogView() { return dialogView_; }
    void SetBoxAnswerer(desktop::MessageBoxAnswerer answerer) {
        boxAnswerer_ = std::move(answerer);
    }
    void SetBoxCloser(desktop::MessageBoxAnswerer closer) { boxCloser_ = std::move(closer); }
    GtkWidget* area() const { return area_; }
    // Before the game window exists this is a default mapping.
    kit::ViewMapping Mapping() const { return display_ ? display_->Mapping() : kit::ViewMapping{}; }
    GtkWidget* game() const { return game_; }

private:
    struct Closing {
        GtkWidget* box;
        desktop::MessageBoxAnswerer closer;
        std::string text, caption;
        UINT type;
        // Set once an answer was sent, so the closer is not asked again while the box is still
        // going down.
        bool closed = false;
    };
    static gboolean AskCloser(gpointer data) {
        auto* c = static_cast<Closing*>(data);
        if (c->closed) return G_SOURCE_CONTINUE;
        if (const int answer = c->closer(c->text, c->caption, c->type)) {
            c->closed = true;
            gtk_dialog_response(GTK_DIALOG(c->box), answer);
        }
        // Stays installed even after the answer. ShowMessageBox removes the timer by its id, which
        // must still be valid then.
        return G_SOURCE_CONTINUE;
    }

    // Does the client's message loop from a timer while a GTK modal loop holds the thread.
    static gboolean PumpClient(gpointer) {
        MSG msg;
        // At most 200 messages per tick, so handlers that keep posting new ones cannot hold up the
        // modal loop for good.
        int budget = 200;
        while (budget-- > 0 && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // The quit message is meant for the client's own loop, so it is put back. The
                // break is needed, or this loop would take it out again at once.
                PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        return G_SOURCE_CONTINUE;
    }

    // The monotonic clock does not jump when the system time is set, so differences between two
    // readings can be relied on.
    static std::uint64_t MonotonicUs() {
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        return static_cast<std::uint64_t>(ts.tv_sec) * 1000000u +
               static_cast<std::uint64_t>(ts.tv_nsec) / 1000u;
    }

    // One turn of the GLib main loop taken apart into prepare, query, poll, check and dispatch, so
    // that the client's sockets can share the single poll. GLib requires these steps in this
    // order, with the context acquired throughout.
    void Iterate(int timeoutMs) {
        GMainContext* ctx = g_main_context_default();
        // Another thread owns the context; the call then returns at once, without waiting.
        if (!g_main_context_acquire(ctx)) return;
        // Callbacks that run during the dispatch may look at the message queue, and Pump must then
        // not start a second turn.
        ++depth_;
        gint priority = 0;
        g_main_context_prepare(ctx, &priority);
        gint glibTimeout = -1;
        gint n = g_main_context_query(ctx, priority, &glibTimeout, gfds_.data(),
                                      static_cast<gint>(gfds_.size()));
        // The query returns how many descriptors it needs, even when the array is too small. The
        // array then grows and the query is repeated.
        if (n > static_cast<gint>(gfds_.size())) {
            gfds_.resize(n);
            n = g_main_context_query(ctx, priority, &glibTimeout, gfds_.data(), n);
        }
        // The sockets come first and GLib's descriptors after them. The code below relies on this
        // order to split the results again.
        std::vector<pollfd> fds = platform::net::WatchedPollFds();
        const size_t socketCount = fds.size();
        for (gint i = 0; i < n; ++i)
            fds.push_back(pollfd{gfds_[i].fd, static_cast<short>(gfds_[i].events), 0});
        int timeout = timeoutMs;
        // A negative value means no limit on either side, and otherwise the shorter one wins: 50
        // and 16 give 16, -1 and 16 give 16, 50 and -1 give 50.
        if (glibTimeout >= 0 && (timeout < 0 || glibTimeout < timeout)) timeout = glibTimeout;
        const int r = ::poll(fds.data(), fds.size(), timeout);
        // After a timeout or an interrupted poll the results are cleared, so GLib does not act on
        // old ones.
        for (gint i = 0; i < n; ++i)
            gfds_[i].revents = r > 0 ? static_cast<gushort>(fds[socketCount + i].revents) : 0;
        // Done after a timeout as well, because GLib's timers become ready without any descriptor.
        if (g_main_context_check(ctx, priority, gfds_.data(), n)) g_main_context_dispatch(ctx);
        --depth_;
        g_main_context_release(ctx);
        // Taken after the dispatch, so the interval in Pump starts when the work is finished and
        // not when it began.
        lastIterateUs_ = MonotonicUs();
        // Comes after the context is released and the depth is back down, and passes on the front
        // part of the array alone.
        if (r > 0 && socketCount > 0)
            platform::net::DeliverSocketReadiness(std::span<const pollfd>(fds.data(), socketCount));
    }

    void CreateGameWindow(HWND hwnd) {
        gameHwnd_ = hwnd;
        game_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_title(GTK_WINDOW(game_), "Morvandel Full Screen");
        GdkScreen* screen = gdk_screen_get_default();
        // Used when the display names no primary monitor.
        GdkRectangle geometry{0, 0, 640, 480};
        if (GdkMonitor* mon = gdk_display_get_primary_monitor(gdk_display_get_default()))
            gdk_monitor_get_geometry(mon, &geometry);
        (void)screen;
        gtk_window_set_default_size(GTK_WINDOW(game_), std::max(640, geometry.width),
                                    std::max(480, geometry.height));
        // Moved to the primary monitor before going full screen, so that it fills that one.
        gtk_window_move(GTK_WINDOW(game_), geometry.x, geometry.y);
        gtk_window_set_decorated(GTK_WINDOW(game_), FALSE);
        gtk_window_fullscreen(GTK_WINDOW(game_));
        area_ = gtk_drawing_area_new();
        // A drawing area does not take the focus by default, and OnRealize gives it the focus.
        gtk_widget_set_can_focus(area_, TRUE);
        // Without this mask GTK would not deliver these events to a drawing area.
        gtk_widget_add_events(area_, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK |
                                         GDK_BUTTON_RELEASE_MASK | GDK_KEY_PRESS_MASK |
                                         GDK_KEY_RELEASE_MASK | GDK_FOCUS_CHANGE_MASK);
        // The mail windows' controls sit over the image in an overlay.
        overlay_ = gtk_overlay_new();
        gtk_container_add(GTK_CONTAINER(game_), overlay_);
        gtk_container_add(GTK_CONTAINER(overlay_), area_);
        g_signal_connect(area_, "realize", G_CALLBACK(OnRealize), this);
        // Keys are taken at the window, but the mouse at the area, so that its coordinates are
        // relative to the image's widget.
        g_signal_connect(game_, "key-press-event", G_CALLBACK(OnKey), this);
        g_signal_connect(game_, "key-release-event", G_CALLBACK(OnKey), this);
        g_signal_connect(area_, "motion-notify-event", G_CALLBACK(OnMotion), this);
        g_signal_connect(area_, "button-press-event", G_CALLBACK(OnButton), this);
        g_signal_connect(area_, "button-release-event", G_CALLBACK(OnButton), this);
        g_signal_connect(game_, "focus-in-event", G_CALLBACK(OnFocus), this);
        g_signal_connect(game_, "focus-out-event", G_CALLBACK(OnFocus), this);
        g_signal_connect(game_, "delete-event", G_CALLBACK(OnGameDelete), this);
        // The display paints on the area's own draw signal and, outside it, on every present.
        display_ = std::make_unique<desktop::GtkDisplay>(area_);
        kit::SetDisplayBackend(display_.get());
        desktop::GameSurface surface;
        surface.window = game_;
        surface.overlay = overlay_;
        surface.area = area_;
        surface.hwnd = hwnd;
        // Asks for the mapping at each call, so users of the surface get the current one.
        surface.mapping = [this] { return Mapping(); };
        desktop::SetGameSurface(&surface);
    }

    void ApplyCursor() {
        // Before it is realized the widget has no GDK window to set a cursor on.
        if (!area_ || !gtk_widget_get_realized(area_)) return;
        GdkWindow* win = gtk_widget_get_window(area_);
        GdkCursor* cursor = cursorVisible_ ? nullptr
                                           : gdk_cursor_new_for_display(gdk_window_get_display(win),
                                                                        GDK_BLANK_CURSOR);
        // A null cursor gives the usual pointer back. GDK keeps its own reference to the blank
        // one, so ours is released below.
        gdk_window_set_cursor(win, cursor);
        if (cursor) g_object_unref(cursor);
    }

    static void OnRealize(GtkWidget* w, gpointer self) {
        static_cast<GtkBackend*>(self)->ApplyCursor();
        gtk_widget_grab_focus(w);
    }
    static gboolean OnKey(GtkWidget*, GdkEventKey* e, gpointer self) {
        auto* b = static_cast<GtkBackend*>(self);
        const bool down = e->type == GDK_KEY_PRESS;
        const desktop::MappedKey k = desktop::MapDesktopKey(
            e->keyval, gdk_keyval_to_unicode(e->keyval), (e->state & GDK_CONTROL_MASK) != 0);
        // Keys without a virtual key are swallowed, so GTK does not act on them either.
        if (!k.vk) return TRUE;
        if (down) {
            // Remembered for OnFocus. Auto-repeat sends several presses for one key, which a set
            // holds once.
            b->keysDown_.insert(k.vk);
        } else {
            b->keysDown_.erase(k.vk);
        }
        // The character goes with the press; a release carries 0.
        platform::QueueKeyEvent(down, k.vk, down ? k.ch : 0);
        return TRUE;
    }
    static gboolean OnMotion(GtkWidget*, GdkEventMotion* e, gpointer self) {
        auto* b = static_cast<GtkBackend*>(self);
        int x = 0, y = 0;
        // Rounded down and not towards zero, so -0.5 becomes -1, outside the image, and not 0 on
        // its edge.
        kit::WindowToImage(b->Mapping(), static_cast<int>(std::floor(e->x)),
                           static_cast<int>(std::floor(e->y)), &x, &y);
        platform::QueueMouseEvent(WM_MOUSEMOVE, x, y);
        return TRUE;
    }
    static gboolean OnButton(GtkWidget*, GdkEventButton* e, gpointer self) {
        // GTK sends extra double and triple click events besides the plain presses. Passing them
        // on would count a click twice.
        if (e->type != GDK_BUTTON_PRESS && e->type != GDK_BUTTON_RELEASE) return TRUE;
        auto* b = static_cast<GtkBackend*>(self);
        int x = 0, y = 0;
        kit::WindowToImage(b->Mapping(), static_cast<int>(std::floor(e->x)),
                           static_cast<int>(std::floor(e->y)), &x, &y);
        const bool down = e->type == GDK_BUTTON_PRESS;
        // Stays 0 for buttons other than the left and right one, and nothing is queued for them.
        UINT message = 0;
        if (e->button == 1) message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        if (e->button == 3) message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        if (message) platform::QueueMouseEvent(message, x, y);
        return TRUE;
    }
    static gboolean OnFocus(GtkWidget*, GdkEventFocus* e, gpointer self) {
        auto* b = static_cast<GtkBackend*>(self);
        if (!e->in) {
            // Keys held while the focus goes are released for the client.
            for (unsigned vk : b->keysDown_) platform::QueueKeyEvent(false, vk, 0);
            b->keysDown_.clear();
        }
        // Queued after the key releases, so the client sees its keys go up before it hears that it
        // lost the focus.
        platform::QueueActivateApp(e->in != 0);
        // FALSE lets GTK do its own focus handling too.
        return FALSE;
    }
    static gboolean OnGameDelete(GtkWidget*, GdkEvent*, gpointer self) {
        PostMessage(static_cast<GtkBackend*>(self)->gameHwnd_, WM_CLOSE, 0, 0);
        // As for dialogs, TRUE leaves the window standing until the client destroys it.
        return TRUE;
    }

    static constexpr std::uint64_t kPumpIntervalUs = 1000;

    // Kept between calls so that a wait need not allocate it anew; it grows to the largest count
    // needed.
    std::vector<GPollFD> gfds_ = std::vector<GPollFD>(16);
    // How many turns of Iterate and modal loops are running inside one another.
    int depth_ = 0;
    std::uint64_t lastIterateUs_ = 0;
    // GTK owns the three widgets. They are destroyed with the window in WindowDestroyed, which
    // also sets them to null.
    GtkWidget* game_ = nullptr;
    GtkWidget* area_ = nullptr;
    GtkWidget* overlay_ = nullptr;
    HWND gameHwnd_ = nullptr;
    bool cursorVisible_ = true;
    std::set<unsigned> keysDown_;
    // Paints on area_, so it has to be released before that widget goes.
    std::unique_ptr<desktop::GtkDisplay> display_;
    GtkDialogView dialogView_;
    desktop::MessageBoxAnswerer boxAnswerer_;
    desktop::MessageBoxAnswerer boxCloser_;
};

// Does not own the back end: Install hands that to the platform layer. Being non-null is what
// counts as installed.
GtkBackend* g_gtk = nullptr;
std::unique_ptr<SecretStore> g_secrets;

} // namespace

namespace desktop {

// Must succeed before the other functions here have an effect. A second call changes nothing and
// returns true.
bool Install() {
    if (g_gtk) return true;
    // Unlike gtk_init, this returns when no display can be opened, so the process can carry on
    // without one.
    if (!gtk_init_check(nullptr, nullptr)) return false;
    auto backend = std::make_unique<GtkBackend>();
    // Taken before the move below, which leaves the local pointer empty.
    g_gtk = backend.get();
    // Wait turns differences on this clock into real poll time, so the clock has to run with real
    // time.
    platform::clock::SetVirtual(false);
    platform::InstallBackend(std::move(backend));
    dialogs::SetDialogView(&g_gtk->dialogView());
    g_secrets = MakeLibsecretStore();
    SetSecretStore(g_secrets.get());
    desktop::InstallLetterViews();
    // Opened only when sound or music first asks for it; without a device both stay off.
    InstallSdlAudio();
    return true;
}

bool Installed() { return g_gtk != nullptr; }

// Without the back end there is no GTK loop to keep the client's messages moving under, so the
// body just runs.
void RunModal(const std::function<void()>& body) {
    if (g_gtk)
        g_gtk->RunModal(body);
    else
        body();
}

// Has no effect before Install: the answerer is then dropped, not kept for later.
void SetMessageBoxAnswerer(MessageBoxAnswerer answerer) {
    if (g_gtk) g_gtk->SetBoxAnswerer(std::move(answerer));
}

void SetMessageBoxCloser(MessageBoxAnswerer closer) {
    if (g_gtk) g_gtk->SetBoxCloser(std::move(closer));
}

bool GetDialogBoxes(HWND dialog, DialogBoxes& out) {
    return g_gtk && g_gtk->dialogView().Boxes(dialog, out);
}

// Copies the window's pixels into a binary PPM. False when they cannot be read or the file cannot
// be opened.
bool SaveGdkWindow(GdkWindow* win, const char* path) {
    const int w = gdk_window_get_width(win), h = gdk_window_get_height(win);
    GdkPixbuf* pix = gdk_pixbuf_get_from_window(win, 0, 0, w, h);
    if (!pix) return false;
    std::FILE* f = std::fopen(path, "wb");
    if (!f) {
        g_object_unref(pix);
        return false;
    }
    std::fprintf(f, "P6\n%d %d\n255\n", w, h);
    // Rows may be padded and pixels may carry a fourth channel, so neither w * 3 nor a step of 3
    // can be assumed.
    const int stride = gdk_pixbuf_get_rowstride(pix), channels = gdk_pixbuf_get_n_channels(pix);
    const guchar* data = gdk_pixbuf_get_pixels(pix);
    // Three bytes per pixel are written, which drops an alpha channel. With 3 channels and a
    // stride of 12, pixel (2, 1) starts at byte 12 + 6 = 18.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) std::fwrite(data + y * stride + x * channels, 1, 3, f);
    std::fclose(f);
    g_object_unref(pix);
    return true;
}

bool SaveWindowScreenshot(const char* path) {
    if (!g_gtk || !g_gtk->game()) return false;
    GtkWidget* area = g_gtk->area();
    // An area that was not realized yet has no GDK window to read from.
    if (!area || !gtk_widget_get_realized(area)) return false;
    return SaveGdkWindow(gtk_widget_get_window(area), path);
}

} // namespace desktop

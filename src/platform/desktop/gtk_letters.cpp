// The letter windows on the desktop. The layer's model stays the one truth: keys reach the
// controls through the client's queue, every change of the model is shown again in the GTK
// widget, and what the mouse does in a widget (a caret put somewhere, a selection dragged) is
// posted back to the control.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The layer's headers first: GLib's TRUE and FALSE macros must not reach win.h.
#include "platform/commdlg/commdlg.h"
#include "platform/desktop/desktop.h"
#include "platform/desktop/gtk_letters.h"
#include "platform/richedit/document.h"
#include "platform/richedit/richedit.h"
#include "platform/win/win.h"

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

namespace desktop {
namespace {

// The copy made by SetGameSurface that everything below reads: the mapping for scaling, the
// overlay that holds the controls, the window that dialogs sit on and the area that takes the
// focus back. It is reset to an empty value when the surface goes away, so test g_haveSurface
// before using its widgets.
GameSurface g_surface;
bool g_haveSurface = false;

// An empty function means no probe is set. The dialog code tests for that before it wraps the
// probe for RunDialog, so an unset probe leaves the dialog to the user.
std::function<std::optional<std::string>(const FileDialogProbe&)> g_fileProbe;
std::function<std::optional<commdlg::FontChoice>(const FontDialogProbe&)> g_fontProbe;
std::function<std::optional<commdlg::PrintChoice>(const PrintDialogProbe&)> g_printProbe;

// A twip is 1/1440 inch, so at 96 dots per inch one pixel is 1440 / 96 = 15 twips.
constexpr double kTwipsPerScreenPixel = 15.0;

// Climbs until GetParent gives null, so a window without a parent is its own top level.
HWND TopLevelOf(HWND hwnd) {
    HWND top = hwnd;
    while (HWND p = GetParent(top)) top = p;
    return top;
}

// Without a surface, or with one that has no mapping function, this is a default mapping. Callers
// clamp its scale to at least 1 before they multiply by it.
kit::ViewMapping Mapping() {
    return g_haveSurface && g_surface.mapping ? g_surface.mapping() : kit::ViewMapping{};
}

// Points for GTK that show a size in twips at the image's scale, whatever the screen's dots.
double ScaledPoints(int twips) {
    // Works out the wanted device pixels first, then the points that GTK will turn back into that
    // many pixels. 240 twips are 16 image pixels, 32 at scale 2, and at 96 dpi 32 * 72 / 96 = 24
    // points. Dividing by the screen's own resolution is what cancels it out.
    const kit::ViewMapping m = Mapping();
    double dpi = gdk_screen_get_resolution(gdk_screen_get_default());
    // GDK reports a negative resolution when none has been set, and dividing by that would give a
    // negative font size.
    if (dpi <= 0) dpi = 96;
    return twips / kTwipsPerScreenPixel * std::max(1, m.scale) * 72.0 / dpi;
}

// Dividing by 255.0 keeps the fraction; an integer division would turn each channel below 255 into
// 0.
GdkRGBA Rgba(COLORREF c) {
    return GdkRGBA{GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0, 1.0};
}

// The replacement is one character for one, made while each element is still a whole code point.
// That keeps an offset in the document equal to an offset in the GtkTextBuffer, which counts
// characters too; tags, caret and selection all rely on it.
std::string Utf8Text(const richedit::Document& d) {
    std::u32string t(d.Text());
    std::replace(t.begin(), t.end(), richedit::kParagraphBreak, U'\n');
    return richedit::ToUtf8(t);
}

// ---- The controls ---------------------------------------------------------------------------

struct View {
    HWND hwnd = nullptr;
    bool rich = true;
    GtkWidget* outer = nullptr;  // what sits in the overlay
    GtkWidget* widget = nullptr; // the text view or the entry
    // Belongs to the text view. It stays null for an entry, and Show and ControlDestroyed use that
    // to skip the buffer work.
    GtkTextBuffer* buffer = nullptr;
    // This view holds its own reference, released in ControlDestroyed.
    GtkCssProvider* css = nullptr;
    // Maps the format key built by TagFor to its tag. The pointers are borrowed from the buffer's
    // tag table, so removing a tag there must go with dropping its entry here.
    std::map<std::string, GtkTextTag*> tags;
    // The scale that the font sizes in the tags and the CSS were made for. 0 matches no real
    // scale, so the first Show counts as a change.
    int builtScale = 0;
    // While it is set, Post drops the signals that the widget sends about our own changes;
    // otherwise they would go back to the control as if the user had made them.
    bool updating = false; // the view is being set from the model
    // While it is set, SelectionChanged leaves the widget alone, so an older selection from the
    // model can't disturb the drag in progress.
    bool dragging = false; // a button is down in the widget
    // The last pair sent to the control. -1 is no valid offset, so the first real selection
    // differs and gets through.
    LONG postedAnchor = -1, postedCaret = -1;
};

// Keeps one View for each control of the game's window. Model to widget goes through Show and
// ShowSelection; widget to model goes through the signal handlers and Post. The flags in View keep
// the two directions from feeding each other.
class ControlViews final : public richedit::ControlView {
public:
    void ControlCreated(HWND hwnd) override {
        // Controls under another top-level window get no view. Later notifications for them find
        // nothing in views_ and do nothing.
        if (!g_haveSurface || TopLevelOf(hwnd) != g_surface.hwnd) return;
        auto v = std::make_unique<View>();
        v->hwnd = hwnd;
        v->rich = richedit::KindOf(hwnd) == richedit::ControlKind::RichEdit;
        if (v->rich) {
            v->widget = gtk_text_view_new();
            gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(v->widget), GTK_WRAP_WORD_CHAR);
            gtk_text_view_set_left_margin(GTK_TEXT_VIEW(v->widget), 2);
            gtk_text_view_set_right_margin(GTK_TEXT_VIEW(v->widget), 2);
            v->buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(v->widget));
            v->outer = gtk_scrolled_window_new(nullptr, nullptr);
            // Lines wrap, so there is no sideways scrolling; the vertical bar appears when the
            // text is taller than the control.
            gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(v->outer), GTK_POLICY_NEVER,
                                           GTK_POLICY_AUTOMATIC);
            gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(v->outer), GTK_SHADOW_IN);
            gtk_container_add(GTK_CONTAINER(v->outer), v->widget);
            g_signal_connect(v->buffer, "mark-set", G_CALLBACK(OnMarkSet), v.get());
        } else {
            v->widget = gtk_entry_new();
            // Lowers the width the entry asks for, so that it can fit the rectangle from Place
            // even when the control is narrow.
            gtk_entry_set_width_chars(GTK_ENTRY(v->widget), 1);
            gtk_entry_set_has_frame(GTK_ENTRY(v->widget), TRUE);
            v->outer = v->widget;
            // An entry has no marks; its caret and the other end of its selection are two
            // properties with a notification each. Both lead to the same handler, which reads the
            // pair.
            g_signal_connect(v->widget, "notify::cursor-position", G_CALLBACK(OnEntrySelection),
                             v.get());
            g_signal_connect(v->widget, "notify::selection-bound", G_CALLBACK(OnEntrySelection),
                             v.get());
        }
        v->css = gtk_css_provider_new();
        gtk_style_context_add_provider(gtk_widget_get_style_context(v->widget),
                                       GTK_STYLE_PROVIDER(v->css),
                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        // These handlers run before GTK's own handling of the button, so dragging is already set
        // when the press moves the caret.
        g_signal_connect(v->widget, "button-press-event", G_CALLBACK(OnButton), v.get());
        g_signal_connect(v->widget, "button-release-event", G_CALLBACK(OnButton), v.get());
        g_object_set_data(G_OBJECT(v->outer), "mv-control", hwnd);
        // GTK asks OnChildPosition where this child goes, and Place looks it up in views_ by the
        // outer widget. The view therefore has to be in the list by the time the overlay is laid
        // out.
        gtk_overlay_add_overlay(GTK_OVERLAY(g_surface.overlay), v->outer);
        gtk_widget_show_all(v->outer);
        // Taken before the move below empties v. The View itself stays where it is on the heap, so
        // the reference and the pointers given to the signals remain valid.
        View& ref = *v;
        views_.push_back(std::move(v));
        Show(ref);
    }

    void ControlDestroyed(HWND hwnd) override {
        auto it =
            std::find_if(views_.begin(), views_.end(), [hwnd](auto& v) { return v->hwnd == hwnd; });
        if (it == views_.end()) return;
        View& v = **it;
        // Has to be read before the widget is destroyed, since the focus is gone afterwards.
        const bool hadFocus = gtk_widget_has_focus(v.widget);
        // The handlers hold a raw pointer to this View. They are disconnected first so that
        // nothing emitted during the destruction, or later by a buffer that is still referenced,
        // reaches freed memory.
        g_signal_handlers_disconnect_by_data(v.widget, &v);
        if (v.buffer) g_signal_handlers_disconnect_by_data(v.buffer, &v);
        gtk_widget_destroy(v.outer);
        g_object_unref(v.css);
        // Frees the View, so v must not be used below this line.
        views_.erase(it);
        // Gives the focus back to the game's drawing area instead of letting it vanish with the
        // widget.
        if (hadFocus && g_haveSurface) gtk_widget_grab_focus(g_surface.area);
    }

    void ContentChanged(HWND hwnd) override {
        if (View* v = Find(hwnd)) Show(*v);
    }

    void SelectionChanged(HWND hwnd) override {
        View* v = Find(hwnd);
        if (!v || v->dragging) return;
        const CHARRANGE sel = richedit::SelectionOf(hwnd);
        const LONG caret = richedit::CaretOf(hwnd);
        // The model gives an ordered range and a caret; the anchor is the other end. With the
        // range 3 to 8, a caret at 3 gives anchor 8 (selected backwards) and a caret at 8 gives
        // anchor 3. An empty range gives the same offset for both.
        const LONG anchor = caret == sel.cpMin ? sel.cpMax : sel.cpMin;
        ShowSelection(*v, anchor, caret);
    }

    void FocusChanged(HWND hwnd, bool focused) override {
        View* v = Find(hwnd);
        if (!v) return;
        // On a loss of focus the area takes it back just when this widget still has it. If another
        // control's widget was focused first, a late notification must not take the focus away
        // from it.
        if (focused)
            gtk_widget_grab_focus(v->widget);
        else if (gtk_widget_has_focus(v->widget) && g_haveSurface)
            gtk_widget_grab_focus(g_surface.area);
    }

    View* Find(HWND hwnd) {
        for (auto& v : views_)
            if (v->hwnd == hwnd) return v.get();
        return nullptr;
    }
    // The overlay knows its children by the outer widget, which for rich text is the scrolled
    // window and not the text view inside it.
    View* FindWidget(GtkWidget* outer) {
        for (auto& v : views_)
            if (v->outer == outer) return v.get();
        return nullptr;
    }

    // Where a control's view goes: its rectangle on the image, scaled like the image.
    bool Place(GtkWidget* outer, GdkRectangle* r) {
        View* v = FindWidget(outer);
        // False makes the overlay use its normal placement, which is what a child that is no
        // control's view needs.
        if (!v) return false;
        RECT w;
        if (!GetWindowRect(v->hwnd, &w)) return false;
        const kit::ViewMapping m = Mapping();
        const int s = std::max(1, m.scale);
        // With scale 2 and an image offset of 10, a control at 100 that is 50 wide starts at 10 +
        // 200 = 210 and is 100 wide.
        r->x = m.offsetX + w.left * s;
        r->y = m.offsetY + w.top * s;
        // An empty or inverted rectangle still yields one pixel, as GTK can't work with a zero or
        // negative allocation.
        r->width = std::max(1, static_cast<int>(w.right - w.left) * s);
        r->height = std::max(1, static_cast<int>(w.bottom - w.top) * s);
        // This runs inside GTK's layout, where replacing text and fonts would start another one,
        // so the rebuild waits for the idle loop. Several layouts may queue it more than once; the
        // later runs find the scale already matching and do nothing.
        if (v->builtScale != s) g_idle_add(RebuildLater, this);
        return true;
    }

    void RebuildAll() {
        for (auto& v : views_)
            if (v->builtScale != std::max(1, Mapping().scale)) Show(*v);
    }

private:
    static gboolean RebuildLater(gpointer self) {
        static_cast<ControlViews*>(self)->RebuildAll();
        // Makes the idle call happen once; returning the other value would run it again and again.
        return G_SOURCE_REMOVE;
    }

    // Runs with the same format share one tag, made on first use. A key looks like
    // "240|100|1:000000|0|Arial" for 240 twips, bold, automatic colour with value 0 and no offset.
    // The scale is not part of it, which is why Show empties the map when the scale changes.
    GtkTextTag* TagFor(View& v, const richedit::CharFormat& f) {
        char key[96];
        std::snprintf(key, sizeof key, "%d|%d%d%d|%d:%06x|%d|", f.sizeTwips, f.bold, f.italic,
                      f.underline, f.autoColour, static_cast<unsigned>(f.colour), f.offsetTwips);
        // The face is added outside the fixed array, so a long name isn't cut off and two long
        // names can't end up with the same key.
        const std::string name = key + f.face;
        auto it = v.tags.find(name);
        if (it != v.tags.end()) return it->second;
        const std::string family = richedit::ToUtf8(richedit::FromCp1252(f.face));
        // The tag has no name in GTK's table, so it can't clash with the alignment tags; it is
        // found again through the map. The rise is in Pango units, 1024 to the point: an offset of
        // 60 twips at scale 1 and 96 dpi is 3 points, or 3072.
        GtkTextTag* tag = gtk_text_buffer_create_tag(
            v.buffer, nullptr, "family", family.c_str(), "size-points", ScaledPoints(f.sizeTwips),
            "weight", f.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL, "style",
            f.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL, "underline",
            f.underline ? PANGO_UNDERLINE_SINGLE : PANGO_UNDERLINE_NONE, "rise",
            static_cast<int>(std::lround(ScaledPoints(f.offsetTwips) * PANGO_SCALE)), nullptr);
        // An automatic colour leaves the foreground unset, so the text takes the theme's colour
        // and ControlViewColourAt reports none for it.
        if (!f.autoColour) {
            const GdkRGBA rgba = Rgba(f.colour);
            g_object_set(tag, "foreground-rgba", &rgba, nullptr);
        }
        v.tags.emplace(name, tag);
        return tag;
    }

    GtkTextTag* AlignTag(View& v, richedit::Align a) {
        const char* name = a == richedit::Align::Centre  ? "mv-centre"
                           : a == richedit::Align::Right ? "mv-right"
                                                         : "mv-left";
        // Alignment tags are named and looked up in the buffer's own table. They don't depend on
        // the scale, so they stay when Show throws the format tags away.
        GtkTextTagTable* table = gtk_text_buffer_get_tag_table(v.buffer);
        if (GtkTextTag* t = gtk_text_tag_table_lookup(table, name)) return t;
        const GtkJustification j = a == richedit::Align::Centre  ? GTK_JUSTIFY_CENTER
                                   : a == richedit::Align::Right ? GTK_JUSTIFY_RIGHT
                                                                 : GTK_JUSTIFY_LEFT;
        return gtk_text_buffer_create_tag(v.buffer, name, "justification", j, nullptr);
    }

    // The whole model again: text, runs and paragraphs, then the selection.
    void Show(View& v) {
        const richedit::Document* d = richedit::DocumentOf(v.hwnd);
        if (!d) return;
        // Setting text and formats moves the marks and the cursor. The flag stays up for all of
        // it, so none of those moves is posted as a selection by the user.
        v.updating = true;
        const int scale = std::max(1, Mapping().scale);
        // The old tags carry point sizes worked out for the previous scale. They leave the table
        // and the map together, so that TagFor makes new ones instead of handing out removed
        // pointers. An entry has no tags; its size comes from SetCss below.
        if (v.builtScale != scale && v.buffer) {
            GtkTextTagTable* table = gtk_text_buffer_get_tag_table(v.buffer);
            for (auto& [name, tag] : v.tags) gtk_text_tag_table_remove(table, tag);
            v.tags.clear();
        }
        v.builtScale = scale;
        const bool readOnly = richedit::IsReadOnly(v.hwnd);
        if (v.rich) {
            gtk_text_view_set_editable(GTK_TEXT_VIEW(v.widget), !readOnly);
            const std::string text = Utf8Text(*d);
            // The length here is in bytes of UTF-8, while the offsets below count characters; the
            // two differ as soon as the text leaves ASCII.
            gtk_text_buffer_set_text(v.buffer, text.c_str(), static_cast<int>(text.size()));
            GtkTextIter a, b;
            // Cuts the text into the longest stretches with one format index. In an 11-character
            // text that changes format at 6, the tags cover 0 to 6 and 6 to 11. Since j starts at
            // i + 1, each round moves forward.
            for (std::size_t i = 0; i < d->Length();) {
                std::size_t j = i + 1;
                while (j < d->Length() && d->FormatIndexAt(j) == d->FormatIndexAt(i)) ++j;
                gtk_text_buffer_get_iter_at_offset(v.buffer, &a, static_cast<int>(i));
                gtk_text_buffer_get_iter_at_offset(v.buffer, &b, static_cast<int>(j));
                gtk_text_buffer_apply_tag(v.buffer, TagFor(v, d->FormatAt(i)), &a, &b);
                i = j;
            }
            for (std::size_t p = 0; p < d->ParagraphCount(); ++p) {
                gtk_text_buffer_get_iter_at_offset(v.buffer, &a,
                                                   static_cast<int>(d->ParagraphStart(p)));
                // The extra character takes in the paragraph's break, so an empty paragraph also
                // has something to carry its alignment. For the last paragraph the offset lies
                // past the text, and GTK then gives the end of the buffer.
                gtk_text_buffer_get_iter_at_offset(v.buffer, &b,
                                                   static_cast<int>(d->ParagraphEnd(p) + 1));
                gtk_text_buffer_apply_tag(v.buffer, AlignTag(v, d->ParagraphAlign(p)), &a, &b);
            }
            // An empty text still shows the caret in the size of what is typed next.
            const richedit::CharFormat& f = d->Empty() ? d->EndFormat() : d->FormatAt(0);
            SetCss(v, f);
        } else {
            gtk_editable_set_editable(GTK_EDITABLE(v.widget), !readOnly);
            const std::string text = Utf8Text(*d);
            gtk_entry_set_text(GTK_ENTRY(v.widget), text.c_str());
            // An entry can't format parts of its text with tags, so one format, applied through
            // CSS, serves for the whole line.
            SetCss(v, d->EndFormat());
        }
        // Lowered before the selection is restored, as ShowSelection raises and lowers the flag
        // itself. The restoring is needed because setting the text has moved the caret.
        v.updating = false;
        SelectionChanged(v.hwnd);
    }

    void SetCss(View& v, const richedit::CharFormat& f) {
        const std::string family = richedit::ToUtf8(richedit::FromCp1252(f.face));
        char css[256];
        // The zero minimum height and the narrow padding let the widget shrink to the control's
        // rectangle, where a theme's defaults might ask for more.
        std::snprintf(css, sizeof css,
                      "* { font-family: \"%s\"; font-size: %.2fpt; min-height: 0; }"
                      " entry { padding: 0 2px; }",
                      family.c_str(), ScaledPoints(f.sizeTwips));
        // Loading replaces what the provider held before, so one provider per widget is enough
        // however often the font changes.
        gtk_css_provider_load_from_data(v.css, css, -1, nullptr);
    }

    void ShowSelection(View& v, LONG anchor, LONG caret) {
        v.updating = true;
        if (v.rich) {
            GtkTextIter a, c;
            gtk_text_buffer_get_iter_at_offset(v.buffer, &a, anchor);
            gtk_text_buffer_get_iter_at_offset(v.buffer, &c, caret);
            // The insertion point comes first and the other end second, so the caret is passed
            // before the anchor. Swapping them would keep the same highlight but put the caret at
            // the wrong end.
            gtk_text_buffer_select_range(v.buffer, &c, &a);
            gtk_text_view_scroll_mark_onscreen(GTK_TEXT_VIEW(v.widget),
                                               gtk_text_buffer_get_insert(v.buffer));
        } else {
            // An entry takes the pair the other way round from the text buffer: the cursor ends up
            // at the second position.
            gtk_editable_select_region(GTK_EDITABLE(v.widget), anchor, caret);
        }
        v.updating = false;
    }

    static void Post(View& v, LONG anchor, LONG caret) {
        // Changes made by Show or ShowSelection came from the model and must not go back to it.
        if (v.updating) return;
        // One move in a widget can signal twice, once for each end. Comparing with the last posted
        // pair keeps a repeat from being sent again.
        if (anchor == v.postedAnchor && caret == v.postedCaret) return;
        v.postedAnchor = anchor;
        v.postedCaret = caret;
        richedit::PostSelect(v.hwnd, anchor, caret);
    }

    static void OnMarkSet(GtkTextBuffer* buffer, GtkTextIter*, GtkTextMark* mark, gpointer data) {
        auto& v = *static_cast<View*>(data);
        // A buffer can move other marks as well; the caret and the far end of the selection are
        // the two that make up a selection.
        if (mark != gtk_text_buffer_get_insert(buffer) &&
            mark != gtk_text_buffer_get_selection_bound(buffer))
            return;
        GtkTextIter ins, bound;
        gtk_text_buffer_get_iter_at_mark(buffer, &ins, gtk_text_buffer_get_insert(buffer));
        gtk_text_buffer_get_iter_at_mark(buffer, &bound,
                                         gtk_text_buffer_get_selection_bound(buffer));
        // The selection bound is where the selecting began, so it is the anchor; the insert mark
        // is the caret.
        Post(v, gtk_text_iter_get_offset(&bound), gtk_text_iter_get_offset(&ins));
    }

    static void OnEntrySelection(GObject* entry, GParamSpec*, gpointer data) {
        auto& v = *static_cast<View*>(data);
        gint cursor = 0, bound = 0;
        // Whichever property sent the notification, both are read, so the posted pair is the
        // entry's current state.
        g_object_get(entry, "cursor-position", &cursor, "selection-bound", &bound, nullptr);
        Post(v, bound, cursor);
    }

    static gboolean OnButton(GtkWidget*, GdkEventButton* e, gpointer data) {
        auto& v = *static_cast<View*>(data);
        // GDK sends double and triple clicks as event types of their own, in addition to the plain
        // presses. They match neither branch and leave the flag as it is.
        if (e->type == GDK_BUTTON_PRESS) {
            v.dragging = true;
            richedit::PostClickFocus(v.hwnd);
        } else if (e->type == GDK_BUTTON_RELEASE) {
            v.dragging = false;
        }
        return FALSE; // GTK places the caret and drags the selection
    }

    // Held by pointer because signal handlers keep the address of each View; growing the vector
    // moves the pointers and leaves the Views in place.
    std::vector<std::unique_ptr<View>> views_;
};

ControlViews g_views;

gboolean OnChildPosition(GtkOverlay*, GtkWidget* widget, GdkRectangle* r, gpointer) {
    return g_views.Place(widget, r) ? TRUE : FALSE;
}

// ---- Common dialogs -------------------------------------------------------------------------

// Dialogs sit on the game image, over its middle (what the hooks asked of Windows).
void PlaceOnGame(GtkWidget* dialog) {
    // With a game window the dialog is tied to it and centred over it; otherwise it is centred on
    // the screen.
    if (g_haveSurface && g_surface.window) {
        gtk_window_set_transient_for(GTK_WINDOW(dialog), GTK_WINDOW(g_surface.window));
        gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER_ON_PARENT);
    } else {
        gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    }
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
}

// A probe's answer; a response of its own, because a file chooser checks its accepting ones
// against its own selection.
constexpr int kProbeAnswered = 4242;

// Runs the dialog; a probe, when a test set one, answers once it is on the screen.
int RunDialog(GtkWidget* dialog, const std::function<bool()>& probe) {
    // Lives on this stack frame while the timer points to it. That holds because the timer has
    // either ended by itself or been removed before the function returns.
    struct Pending {
        GtkWidget* dialog;
        const std::function<bool()>* probe;
        guint source = 0;
    } pending{dialog, &probe};
    if (probe) {
        pending.source = g_timeout_add(
            200,
            [](gpointer p) -> gboolean {
                auto* pd = static_cast<Pending*>(p);
                // Not on the screen yet, so the timer tries again 200 ms later.
                if (!gtk_widget_get_mapped(pd->dialog)) return G_SOURCE_CONTINUE;
                // Cleared because returning G_SOURCE_REMOVE ends the timer. The removal after the
                // dialog would otherwise be asked to remove an id that no longer exists.
                pd->source = 0;
                const bool ok = (*pd->probe)();
                gtk_dialog_response(GTK_DIALOG(pd->dialog),
                                    ok ? kProbeAnswered : GTK_RESPONSE_CANCEL);
                return G_SOURCE_REMOVE;
            },
            &pending);
    }
    int response = GTK_RESPONSE_CANCEL;
    // gtk_dialog_run keeps GTK's loop turning until there is a response, which is also what lets
    // the probe's timer fire. The probe's answer ends it through gtk_dialog_response, just as a
    // button would.
    RunModal([&] { response = gtk_dialog_run(GTK_DIALOG(dialog)); });
    // The dialog was closed before the probe had its turn, so the timer still points at this frame
    // and has to go.
    if (pending.source) g_source_remove(pending.source);
    return response;
}

// Pango gives no size list for a scalable face, while a bitmap face lists its fixed sizes. A null
// list therefore means the face can be shown at whatever size is chosen.
gboolean OnlyScalable(const PangoFontFamily*, const PangoFontFace* face, gpointer) {
    int* sizes = nullptr;
    int n = 0;
    pango_font_face_list_sizes(const_cast<PangoFontFace*>(face), &sizes, &n);
    const bool scalable = sizes == nullptr;
    g_free(sizes);
    return scalable ? TRUE : FALSE;
}

// Each filter gets its own heap copy, deleted by the callback registered with it, so it lives as
// long as GTK may call FilterByPatterns.
struct FilterPatterns {
    std::string patterns;
};

gboolean FilterByPatterns(const GtkFileFilterInfo* info, gpointer data) {
    const auto* f = static_cast<const FilterPatterns*>(data);
    return info->display_name && commdlg::MatchesFilter(info->display_name, f->patterns) ? TRUE
                                                                                         : FALSE;
}

// The three dialogs take the same path: build, preset from the request, wrap a probe if one is
// set, run, then read the result before the widget is destroyed. An answer left empty means that
// nothing was chosen.
class GtkCommonDialogs final : public commdlg::DialogView {
public:
    commdlg::FileAnswer RunFile(const commdlg::FileRequest& request) override {
        GtkWidget* parent = g_haveSurface ? g_surface.window : nullptr;
        const char* title = !request.title.empty() ? request.title.c_str()
                            : request.save         ? "Save As"
                                                   : "Open";
        GtkWidget* dialog = gtk_file_chooser_dialog_new(
            title, parent ? GTK_WINDOW(parent) : nullptr,
            request.save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
            GTK_RESPONSE_CANCEL, request.save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
        PlaceOnGame(dialog);
        GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
        // Limits the chooser to files that have a local path, since the answer is passed on as a
        // path.
        gtk_file_chooser_set_local_only(chooser, TRUE);
        if (request.save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
        for (const auto& [description, patterns] : request.filters) {
            GtkFileFilter* filter = gtk_file_filter_new();
            gtk_file_filter_set_name(filter,
                                     richedit::ToUtf8(richedit::FromCp1252(description)).c_str());
            gtk_file_filter_add_custom(filter, GTK_FILE_FILTER_DISPLAY_NAME, FilterByPatterns,
                                       new FilterPatterns{patterns},
                                       [](gpointer p) { delete static_cast<FilterPatterns*>(p); });
            gtk_file_chooser_add_filter(chooser, filter);
        }
        // The remembered name, in its folder.
        const std::string name = request.initialName;
        // "letters/notes.txt" splits into the folder "letters" and the name "notes.txt". Without a
        // slash the folder stays empty and the chooser keeps its own starting folder.
        const auto slash = name.rfind('/');
        const std::string folder = slash == std::string::npos ? "" : name.substr(0, slash);
        const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
        if (!folder.empty()) gtk_file_chooser_set_current_folder(chooser, folder.c_str());
        // Saving presets a name in the text field, and that file need not exist. Opening selects
        // an existing file, which takes the name with its folder, so a bare name is not preset
        // there.
        if (request.save && !base.empty())
            gtk_file_chooser_set_current_name(chooser, base.c_str());
        else if (!name.empty() && slash != std::string::npos)
            gtk_file_chooser_set_filename(chooser, name.c_str());

        std::optional<std::string> probed;
        std::function<bool()> probe;
        if (g_fileProbe) {
            probe = [&] {
                FileDialogProbe p;
                p.save = request.save;
                p.currentName = base;
                // The chooser is captured by value, so the function can be copied into the probe's
                // argument. It works while the dialog exists, which covers the probe's call.
                p.filterAccepts = [chooser](std::string_view n) {
                    GtkFileFilter* filter = gtk_file_chooser_get_filter(chooser);
                    // With no filter selected the dialog shows all files, so the name counts as
                    // accepted.
                    if (!filter) return true;
                    const std::string s(n);
                    GtkFileFilterInfo info{};
                    info.contains = GTK_FILE_FILTER_DISPLAY_NAME;
                    info.display_name = s.c_str();
                    return gtk_file_filter_filter(filter, &info) != FALSE;
                };
                probed = g_fileProbe(p);
                return probed.has_value();
            };
        }
        const int response = RunDialog(dialog, probe);
        commdlg::FileAnswer answer;
        if (response == kProbeAnswered) {
            answer = probed;
        } else if (response == GTK_RESPONSE_ACCEPT) {
            // The chooser returns a new string, or null when it has no path to give; with null the
            // answer stays empty, as for a cancelled dialog.
            if (char* file = gtk_file_chooser_get_filename(chooser)) {
                answer = std::string(file);
                g_free(file);
            }
        }
        gtk_widget_destroy(dialog);
        return answer;
    }

    commdlg::FontAnswer RunFont(const commdlg::FontRequest& request) override {
        GtkWidget* parent = g_haveSurface ? g_surface.window : nullptr;
        GtkWidget* dialog =
            gtk_font_chooser_dialog_new("Font", parent ? GTK_WINDOW(parent) : nullptr);
        PlaceOnGame(dialog);
        GtkFontChooser* chooser = GTK_FONT_CHOOSER(dialog);
        gtk_font_chooser_set_filter_func(chooser, OnlyScalable, nullptr, nullptr);
        PangoFontDescription* initial = pango_font_description_new();
        // The face name is a fixed array that may be filled to its last character without a
        // terminator, so its length is bounded by the array.
        const std::string face(
            request.initial.lfFaceName,
            strnlen(request.initial.lfFaceName, sizeof request.initial.lfFaceName));
        pango_font_description_set_family(initial, face.empty() ? "Arial" : face.c_str());
        // Tenths of a point become Pango units: 120 is 120 * 1024 / 10 = 12288, or 12 points. The
        // lower bound of 10 tenths keeps the size at 1 point or more.
        pango_font_description_set_size(initial,
                                        std::max(10, request.pointSizeTenths) * PANGO_SCALE / 10);
        pango_font_description_set_weight(
            initial, request.initial.lfWeight >= FW_BOLD ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_font_description_set_style(initial, request.initial.lfItalic ? PANGO_STYLE_ITALIC
                                                                           : PANGO_STYLE_NORMAL);
        gtk_font_chooser_set_font_desc(chooser, initial);
        char* initialText = pango_font_description_to_string(initial);
        const std::string initialFont = initialText;
        g_free(initialText);
        pango_font_description_free(initial);

        std::optional<commdlg::FontChoice> probed;
        std::function<bool()> probe;
        if (g_fontProbe) {
            probe = [&] {
                FontDialogProbe p;
                p.initialFont = initialFont;
                p.lists = [dialog](std::string_view family) {
                    PangoFontFamily** families = nullptr;
                    int n = 0;
                    pango_context_list_families(gtk_widget_get_pango_context(dialog), &families,
                                                &n);
                    bool listed = false;
                    for (int i = 0; i < n && !listed; ++i) {
                        if (family != pango_font_family_get_name(families[i])) continue;
                        PangoFontFace** faces = nullptr;
                        int m = 0;
                        pango_font_family_list_faces(families[i], &faces, &m);
                        // A family counts as listed when at least one of its faces passes the
                        // filter that the dialog itself uses.
                        for (int k = 0; k < m && !listed; ++k)
                            listed = OnlyScalable(families[i], faces[k], nullptr) != FALSE;
                        // Frees the array alone; the faces in it belong to Pango.
                        g_free(faces);
                    }
                    g_free(families);
                    return listed;
                };
                probed = g_fontProbe(p);
                return probed.has_value();
            };
        }
        const int response = RunDialog(dialog, probe);
        commdlg::FontAnswer answer;
        if (response == kProbeAnswered) {
            answer = probed;
        } else if (response == GTK_RESPONSE_ACCEPT || response == GTK_RESPONSE_OK) {
            if (PangoFontDescription* desc = gtk_font_chooser_get_font_desc(chooser)) {
                // The family string belongs to desc, so it is converted to the layer's code page
                // before desc is freed.
                commdlg::FontChoice c;
                if (const char* family = pango_font_description_get_family(desc))
                    c.face = richedit::ToCp1252(richedit::FromUtf8(family));
                int size = pango_font_description_get_size(desc);
                // An absolute size is in pixels, converted here at 96 to the inch: 16 pixels are
                // 16 * 72 / 96 = 12 points.
                if (pango_font_description_get_size_is_absolute(desc)) size = size * 72 / 96;
                c.pointSizeTenths = std::max(10, size * 10 / PANGO_SCALE);
                // Weights below bold, such as semi-bold, count as not bold. For the slant below,
                // oblique counts as italic.
                c.bold = pango_font_description_get_weight(desc) >= PANGO_WEIGHT_BOLD;
                c.italic = pango_font_description_get_style(desc) != PANGO_STYLE_NORMAL;
                pango_font_description_free(desc);
                answer = c;
            }
        }
        gtk_widget_destroy(dialog);
        return answer;
    }

    commdlg::PrintAnswer RunPrint(const commdlg::PrintRequest& request) override;
};

GtkCommonDialogs g_dialogs;

// ---- Printers -------------------------------------------------------------------------------

constexpr int kPrinterDpi = 300;

struct KnownPrinter {
    std::string name;
    bool isDefault = false;
};

// Asks GTK afresh on each call. The last argument makes the enumeration wait until the printers
// have been reported, so the callback can fill a local vector.
std::vector<KnownPrinter> EnumeratePrinters() {
    std::vector<KnownPrinter> found;
    RunModal([&] {
        gtk_enumerate_printers(
            [](GtkPrinter* printer, gpointer data) -> gboolean {
                // Virtual printers, such as printing to a file, are left out.
                if (!gtk_printer_is_virtual(printer))
                    static_cast<std::vector<KnownPrinter>*>(data)->push_back(
                        {gtk_printer_get_name(printer), gtk_printer_is_default(printer) != FALSE});
                // Returning FALSE goes on to the next printer; TRUE would end the enumeration.
                return FALSE;
            },
            &found, nullptr, TRUE);
    });
    return found;
}

// Takes the paper and margins from GTK's default page setup, so printers differ here in name
// alone. Measures are in dots of 1/300 inch: paper 8.5 inches wide is 2550 dots, and with margins
// of 0.25 inch on both sides 2550 - 75 - 75 = 2400 are printable.
printing::Printer Describe(const std::string& name) {
    printing::Printer p;
    p.name = name;
    p.dpiX = p.dpiY = kPrinterDpi;
    GtkPageSetup* setup = gtk_page_setup_new();
    auto units = [](double inches) { return static_cast<int>(std::lround(inches * kPrinterDpi)); };
    p.paperWidth = units(gtk_page_setup_get_paper_width(setup, GTK_UNIT_INCH));
    p.paperHeight = units(gtk_page_setup_get_paper_height(setup, GTK_UNIT_INCH));
    p.offsetX = units(gtk_page_setup_get_left_margin(setup, GTK_UNIT_INCH));
    p.offsetY = units(gtk_page_setup_get_top_margin(setup, GTK_UNIT_INCH));
    p.printableWidth =
        p.paperWidth - p.offsetX - units(gtk_page_setup_get_right_margin(setup, GTK_UNIT_INCH));
    p.printableHeight =
        p.paperHeight - p.offsetY - units(gtk_page_setup_get_bottom_margin(setup, GTK_UNIT_INCH));
    g_object_unref(setup);
    return p;
}

void DrawPage(GtkPrintOperation*, GtkPrintContext* context, gint pageNumber, gpointer data) {
    const auto& doc = *static_cast<const printing::RecordedDocument*>(data);
    // GTK counts pages from 0, which matches the index into the recorded pages.
    if (pageNumber < 0 || static_cast<std::size_t>(pageNumber) >= doc.pages.size()) return;
    cairo_t* cr = gtk_print_context_get_cairo_context(context);
    // At 300 dots per inch one dot is 0.24 points, so a text 600 dots from the left lands at 144.
    // The horizontal resolution serves both directions, which holds because Describe sets them
    // equal.
    const double toPoints = 72.0 / doc.printer.dpiX;
    for (const printing::PlacedText& t : doc.pages[static_cast<std::size_t>(pageNumber)].texts) {
        PangoLayout* layout = gtk_print_context_create_pango_layout(context);
        PangoFontDescription* desc = pango_font_description_new();
        pango_font_description_set_family(
            desc, richedit::ToUtf8(richedit::FromCp1252(t.style.face)).c_str());
        // A point has 20 twips: 240 twips give 240 * 1024 / 20 = 12288 Pango units, which is 12
        // points.
        pango_font_description_set_size(desc, t.style.heightTwips * PANGO_SCALE / 20);
        pango_font_description_set_weight(desc,
                                          t.style.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_font_description_set_style(desc,
                                         t.style.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
        pango_layout_set_font_description(layout, desc);
        pango_font_description_free(desc);
        pango_layout_set_text(layout, t.utf8.c_str(), -1);
        if (t.style.underline) {
            PangoAttrList* attrs = pango_attr_list_new();
            pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
            pango_layout_set_attributes(layout, attrs);
            pango_attr_list_unref(attrs);
        }
        // On paper there is no theme to supply a colour, so automatic means black.
        const COLORREF c = t.style.autoColour ? 0 : t.style.colour;
        cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
        const double baseline =
            pango_layout_get_baseline(layout) / static_cast<double>(PANGO_SCALE);
        // The recorded y is the text's baseline, but Pango draws a layout from its top, so the
        // baseline's depth within the layout is taken off. The printer's offset is added because
        // the page's origin is the corner of the paper, not of the printable area.
        cairo_move_to(cr, (doc.printer.offsetX + t.x) * toPoints,
                      (doc.printer.offsetY + t.y) * toPoints - baseline);
        pango_cairo_show_layout(cr, layout);
        g_object_unref(layout);
    }
}

class GtkPrinters final : public printing::PrinterBackend {
public:
    std::vector<printing::Printer> Printers() override {
        std::vector<printing::Printer> out;
        for (const KnownPrinter& p : EnumeratePrinters()) out.push_back(Describe(p.name));
        return out;
    }
    // Falls back to the first printer when none is marked as default, and to an empty name when
    // there are no printers.
    std::string DefaultPrinter() override {
        const auto printers = EnumeratePrinters();
        for (const KnownPrinter& p : printers)
            if (p.isDefault) return p.name;
        return printers.empty() ? std::string() : printers.front().name;
    }
    // There is nothing to do yet: the job goes to GTK in FinishDocument, once the pages are
    // recorded.
    bool StartDocument(const printing::RecordedDocument&) override { return true; }
    bool FinishDocument(const printing::RecordedDocument& doc) override {
        // A document without pages counts as printed, and no job is created for it.
        if (doc.pages.empty()) return true;
        GtkPrintOperation* op = gtk_print_operation_new();
        GtkPrintSettings* settings = gtk_print_settings_new();
        gtk_print_settings_set_printer(settings, doc.printer.name.c_str());
        // The client made the copies, in its order.
        gtk_print_settings_set_n_copies(settings, 1);
        gtk_print_settings_set_collate(settings, FALSE);
        gtk_print_operation_set_print_settings(op, settings);
        g_object_unref(settings);
        GtkPageSetup* setup = gtk_page_setup_new();
        // The same default setup that Describe measured, so the offsets and sizes the pages were
        // laid out with fit the paper used here.
        gtk_print_operation_set_default_page_setup(op, setup);
        g_object_unref(setup);
        // Puts the origin at the paper's corner, margins included. DrawPage adds the offsets
        // itself and would shift the text twice without this.
        gtk_print_operation_set_use_full_page(op, TRUE);
        // DrawPage converts dots to points, so the context has to be in points as well.
        gtk_print_operation_set_unit(op, GTK_UNIT_POINTS);
        gtk_print_operation_set_n_pages(op, static_cast<gint>(doc.pages.size()));
        const std::string job = doc.name.empty() ? "Letter" : doc.name;
        gtk_print_operation_set_job_name(op, job.c_str());
        // The document is passed by address, not copied. It has to last as long as op draws pages,
        // which happens within the blocking run below; the handler treats it as const.
        g_signal_connect(op, "draw-page", G_CALLBACK(DrawPage),
                         const_cast<printing::RecordedDocument*>(&doc));
        GError* error = nullptr;
        GtkPrintOperationResult result = GTK_PRINT_OPERATION_RESULT_ERROR;
        RunModal([&] {
            // Prints straight away without showing a dialog, as the printer is already set in the
            // settings.
            result = gtk_print_operation_run(op, GTK_PRINT_OPERATION_ACTION_PRINT,
                                             g_haveSurface ? GTK_WINDOW(g_surface.window) : nullptr,
                                             &error);
        });
        if (error) g_error_free(error);
        g_object_unref(op);
        // A cancelled or failed run counts as not printed.
        return result == GTK_PRINT_OPERATION_RESULT_APPLY;
    }
};

GtkPrinters g_printers;

commdlg::PrintAnswer GtkCommonDialogs::RunPrint(const commdlg::PrintRequest& request) {
    GtkWidget* parent = g_haveSurface ? g_surface.window : nullptr;
    GtkWidget* dialog = gtk_print_unix_dialog_new("Print", parent ? GTK_WINDOW(parent) : nullptr);
    PlaceOnGame(dialog);
    GtkPrintUnixDialog* print = GTK_PRINT_UNIX_DIALOG(dialog);
    GtkPrintSettings* settings = gtk_print_settings_new();
    if (!request.printer.empty()) gtk_print_settings_set_printer(settings, request.printer.c_str());
    gtk_print_settings_set_n_copies(settings, std::max(1, request.copies));
    gtk_print_unix_dialog_set_settings(print, settings);
    g_object_unref(settings);
    // The client lays out the pages, makes the copies and orders them.
    gtk_print_unix_dialog_set_manual_capabilities(
        print, static_cast<GtkPrintCapabilities>(GTK_PRINT_CAPABILITY_PAGE_SET |
                                                 GTK_PRINT_CAPABILITY_COPIES |
                                                 GTK_PRINT_CAPABILITY_COLLATE));
    // The flag is a negative one: the selection choice is offered when PD_NOSELECTION is absent.
    gtk_print_unix_dialog_set_support_selection(print, (request.flags & PD_NOSELECTION) == 0);
    gtk_print_unix_dialog_set_has_selection(print, (request.flags & PD_NOSELECTION) == 0);

    std::optional<commdlg::PrintChoice> probed;
    std::function<bool()> probe;
    if (g_printProbe) {
        probe = [&] {
            PrintDialogProbe p;
            for (const KnownPrinter& k : EnumeratePrinters()) p.printers.push_back(k.name);
            p.selected = request.printer;
            probed = g_printProbe(p);
            return probed.has_value();
        };
    }
    const int response = RunDialog(dialog, probe);
    commdlg::PrintAnswer answer;
    if (response == kProbeAnswered) {
        answer = probed;
    } else if (response == GTK_RESPONSE_OK) {
        commdlg::PrintChoice c;
        // No printer may be selected, and the name then stays empty.
        if (GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(print))
            c.printer = gtk_printer_get_name(printer);
        GtkPrintSettings* chosen = gtk_print_unix_dialog_get_settings(print);
        switch (gtk_print_settings_get_print_pages(chosen)) {
        case GTK_PRINT_PAGES_SELECTION: c.selection = true; break;
        case GTK_PRINT_PAGES_RANGES: {
            gint n = 0;
            GtkPageRange* ranges = gtk_print_settings_get_page_ranges(chosen, &n);
            // GTK counts pages from 0 and the choice from 1. Several ranges are merged into one
            // that spans them: pages 2-3 and 7-9 arrive as 1..2 and 6..8 and become 2 to 9, with
            // the pages between included.
            if (n > 0) {
                c.pageRange = true;
                c.fromPage = ranges[0].start + 1;
                c.toPage = ranges[0].end + 1;
                for (gint i = 1; i < n; ++i) {
                    c.fromPage = std::min(c.fromPage, ranges[i].start + 1);
                    c.toPage = std::max(c.toPage, ranges[i].end + 1);
                }
            }
            g_free(ranges);
            break;
        }
        // The other settings, such as all pages, set neither selection nor pageRange.
        default: break;
        }
        c.copies = std::max(1, gtk_print_settings_get_n_copies(chosen));
        c.collate = gtk_print_settings_get_collate(chosen) != FALSE;
        g_object_unref(chosen);
        answer = c;
    }
    gtk_widget_destroy(dialog);
    return answer;
}

} // namespace

// Has to be called before the letter controls are created, as ControlCreated makes no view without
// a surface. The surface is copied, so the caller's struct need not outlive the call, but its
// widgets must stay alive while it is set. Null takes the surface away.
void SetGameSurface(const GameSurface* surface) {
    g_haveSurface = surface != nullptr;
    g_surface = surface ? *surface : GameSurface{};
    if (surface && surface->overlay)
        g_signal_connect(surface->overlay, "get-child-position", G_CALLBACK(OnChildPosition),
                         nullptr);
}

// Registers the static objects above, which therefore last as long as the layer may call them. GTK
// must be initialised first, because the settings and the clipboard come from its default display.
void InstallLetterViews() {
    richedit::SetControlView(&g_views);
    commdlg::SetDialogView(&g_dialogs);
    printing::SetPrinterBackend(&g_printers);
    // A click into an entry puts the caret there; it does not select everything.
    g_object_set(gtk_settings_get_default(), "gtk-entry-select-on-focus", FALSE, nullptr);
    // Text copied in other programs can be pasted into the controls: the desktop's clipboard is
    // fetched when it changes, without waiting, into the layer's.
    g_signal_connect(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), "owner-change",
                     G_CALLBACK(+[](GtkClipboard* clipboard, GdkEvent*, gpointer) {
                         gtk_clipboard_request_text(
                             clipboard,
                             [](GtkClipboard*, const gchar* text, gpointer) {
                                 // Null means the clipboard holds nothing that can be read as
                                 // text; the layer's clipboard then keeps what it had.
                                 if (!text) return;
                                 std::u32string t = richedit::FromUtf8(text);
                                 // Carriage returns go first, so that a CR LF pair becomes one
                                 // paragraph break and not two.
                                 std::erase(t, U'\r');
                                 std::replace(t.begin(), t.end(), U'\n', richedit::kParagraphBreak);
                                 richedit::SetClipboardText(t);
                             },
                             nullptr);
                     }),
                     nullptr);
    // The way back: text put on the layer's clipboard is offered to other programs with ordinary
    // line feeds.
    richedit::SetClipboardListener([](std::u32string_view text) {
        std::string shown = richedit::ToUtf8(text);
        std::replace(shown.begin(), shown.end(), '\r', '\n');
        gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), shown.c_str(), -1);
    });
}

// Works on the outer widget, so the scrolled window disappears along with the text view. A control
// without a view is ignored.
void ShowControlView(HWND control, bool visible) {
    if (View* v = g_views.Find(control)) gtk_widget_set_visible(v->outer, visible);
}

// Reads the widget and not the model, so it tells what is really shown. Paragraph breaks come out
// as line feeds, and a control without a view gives an empty text.
std::string ControlViewText(HWND control) {
    View* v = g_views.Find(control);
    if (!v) return {};
    if (!v->rich) return gtk_entry_get_text(GTK_ENTRY(v->widget));
    GtkTextIter a, b;
    gtk_text_buffer_get_bounds(v->buffer, &a, &b);
    char* text = gtk_text_buffer_get_text(v->buffer, &a, &b, FALSE);
    std::string out = text ? text : "";
    g_free(text);
    return out;
}

bool ControlViewBox(HWND control, ControlBox& out) {
    View* v = g_views.Find(control);
    // A widget that is not on the screen has no meaningful position, so nothing is reported. The
    // box is written on success alone.
    if (!v || !gtk_widget_get_mapped(v->outer) || !g_haveSurface) return false;
    int x = 0, y = 0;
    // The result is relative to the game's window, which also covers what lies between the window
    // and the overlay.
    if (!gtk_widget_translate_coordinates(v->outer, g_surface.window, 0, 0, &x, &y)) return false;
    out = ControlBox{x, y, gtk_widget_get_allocated_width(v->outer),
                     gtk_widget_get_allocated_height(v->outer)};
    return true;
}

std::optional<uint32_t> ControlViewColourAt(HWND control, int offset) {
    View* v = g_views.Find(control);
    if (!v || !v->rich) return std::nullopt;
    GtkTextIter at;
    gtk_text_buffer_get_iter_at_offset(v->buffer, &at, offset);
    std::optional<uint32_t> colour;
    GSList* tags = gtk_text_iter_get_tags(&at);
    // GTK lists the tags from lowest to highest priority, so the last one with a foreground wins,
    // as it does on the screen.
    for (GSList* t = tags; t; t = t->next) {
        gboolean set = FALSE;
        GdkRGBA* rgba = nullptr;
        g_object_get(t->data, "foreground-set", &set, "foreground-rgba", &rgba, nullptr);
        if (set && rgba)
            colour = (static_cast<uint32_t>(std::lround(rgba->red * 255)) << 16) |
                     (static_cast<uint32_t>(std::lround(rgba->green * 255)) << 8) |
                     static_cast<uint32_t>(std::lround(rgba->blue * 255));
        if (rgba) gdk_rgba_free(rgba);
    }
    g_slist_free(tags);
    return colour;
}

bool SaveScreenshotWithControls(const char* path) {
    // The GDK window that is captured doesn't exist until the widget is realized.
    if (!g_haveSurface || !g_surface.window || !gtk_widget_get_realized(g_surface.window))
        return false;
    // Lets waiting repaints happen before the capture. The limit of 50 rounds keeps a steady
    // stream of events from holding it up, and FALSE keeps it from waiting for new ones.
    for (int i = 0; i < 50 && gtk_events_pending(); ++i) gtk_main_iteration_do(FALSE);
    return SaveGdkWindow(gtk_widget_get_window(g_surface.window), path);
}

// Setting an empty function removes the probe, and the dialog then waits for the user again. The
// two setters below work the same way.
void SetFileDialogProbe(std::function<std::optional<std::string>(const FileDialogProbe&)> probe) {
    g_fileProbe = std::move(probe);
}
void SetFontDialogProbe(
    std::function<std::optional<commdlg::FontChoice>(const FontDialogProbe&)> probe) {
    g_fontProbe = std::move(probe);
}
void SetPrintDialogProbe(
    std::function<std::optional<commdlg::PrintChoice>(const PrintDialogProbe&)> probe) {
    g_printProbe = std::move(probe);
}

} // namespace desktop

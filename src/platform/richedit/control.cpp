// The "RICHEDIT" and "EDIT" window classes over the document model.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <strings.h>

#include "platform/backend.h"
#include "platform/commdlg/commdlg.h"
#include "platform/richedit/document.h"
#include "platform/richedit/layout.h"
#include "platform/richedit/richedit.h"
#include "platform/richedit/rtf.h"

namespace {

using richedit::Align;
using richedit::CharFormat;
using richedit::ControlKind;
using richedit::Document;

constexpr const char* kRichEditClass = "RICHEDIT";
constexpr const char* kEditClass = "EDIT";
// The limit counts characters, not bytes. It also comes back when EM_EXLIMITTEXT passes 0 or less,
// or when EM_LIMITTEXT passes 0 to a RICHEDIT.
constexpr std::size_t kDefaultLimit = 32767;
// Buffer size for both stream directions. It is a LONG because the stream callbacks take and
// report their counts as LONG.
constexpr LONG kStreamChunk = 4096;
constexpr int kTwipsPerScreenPixel = 15; // 1440 / 96
constexpr int kInnerMarginPx = 4;
// Only the controls' own procedure takes these, posted by a view.
constexpr UINT kViewSelect = WM_APP + 0x3F00;
// Asks for the focus as a mouse press in the control does, without needing mouse coordinates.
constexpr UINT kViewFocus = WM_APP + 0x3F01;

// The state behind one window, made at WM_CREATE and dropped at WM_DESTROY. Message handlers
// change doc, selection and flags here, then report through Changed or Select, which tell the
// view.
struct Control {
    HWND hwnd = nullptr;
    ControlKind kind = ControlKind::RichEdit;
    Document doc;
    // Positions between characters, from 0 to the text length. The anchor stays put while Shift
    // extends the selection and the caret is the end that moves, so either may be the larger;
    // equal values mean nothing is selected.
    std::size_t anchor = 0, caret = 0;
    // The format for text that brings none of its own: WM_SETTEXT and plain-text streams.
    CharFormat defaultFormat;
    // A format chosen with nothing selected, waiting for the next typed text. It counts only while
    // typingSet is true, and moving the selection drops it.
    CharFormat typing;
    bool typingSet = false;
    // Bounds what is inserted from now on. Lowering it does not cut text already there; Room then
    // simply reports 0.
    std::size_t limit = kDefaultLimit;
    bool modified = false;
    bool readOnly = false;
    int preferredX = -1; // kept over a run of Up and Down
    // Goes up with each call of Changed and is compared with pageChanges to tell whether a
    // measured page still fits the text.
    std::uint64_t changes = 0;
    // What EM_FORMATRANGE measured last, for EM_DISPLAYBAND.
    bool measured = false;
    richedit::Page page;
    RECT pageRect;
    HDC pageDC = nullptr;
    // The value of changes when page was measured.
    std::uint64_t pageChanges = 0;

    std::size_t SelMin() const { return std::min(anchor, caret); }
    std::size_t SelMax() const { return std::max(anchor, caret); }
};

// Held by pointer so that a Control keeps its address while the vector grows; Find and the window
// procedure hand out raw pointers and references to them.
std::vector<std::unique_ptr<Control>> g_controls;
// Takes the notices while no view is set, so g_view can be called without a null check.
richedit::ControlView g_nullView;
richedit::ControlView* g_view = &g_nullView;
// Loads not yet matched by FreeLibrary. The RICHEDIT class is registered while this is above zero.
int g_richEditLoads = 0;
// Only its address matters: it is the module handle LoadLibrary returns and FreeLibrary checks.
int g_moduleTag = 0;
// A format's number is 0xC000 plus its index here, so entries must not be removed or reordered.
std::vector<std::string> g_clipboardFormats;
// The same copied text in two forms. Copy sets both; text set from outside clears this one, so a
// non-empty value always belongs to g_clipboardText.
std::string g_clipboardRtf;
std::u32string g_clipboardText;
richedit::ClipboardListener g_clipboardListener = nullptr;

// Null for a null window or one without a Control, which the query functions below turn into a
// neutral answer.
Control* Find(HWND hwnd) {
    if (!hwnd) return nullptr;
    for (auto& c : g_controls)
        if (c->hwnd == hwnd) return c.get();
    return nullptr;
}

// GetKeyState sets the top bit of its signed result while the key is down, which makes the value
// negative.
bool Shift() { return GetKeyState(VK_SHIFT) < 0; }
bool Ctrl() { return GetKeyState(VK_CONTROL) < 0; }

// The last step of every edit. The selection is clamped before the view is told, so a view that
// asks for it from the notice gets positions inside the new text. The modified flag is left to the
// caller, since loading text clears it and editing sets it.
void Changed(Control& c) {
    ++c.changes;
    c.anchor = std::min(c.anchor, c.doc.Length());
    c.caret = std::min(c.caret, c.doc.Length());
    g_view->ContentChanged(c.hwnd);
    g_view->SelectionChanged(c.hwnd);
}

// Clamps both ends, so callers may pass positions past the text: 2 and 100 in a text of 10 become
// 2 and 10. An unchanged selection returns early, which spares the view a notice and keeps a
// pending typing format. preferredX is left to the caller.
void Select(Control& c, std::size_t anchor, std::size_t caret) {
    const std::size_t len = c.doc.Length();
    anchor = std::min(anchor, len);
    caret = std::min(caret, len);
    if (anchor == c.anchor && caret == c.caret) return;
    c.anchor = anchor;
    c.caret = caret;
    c.typingSet = false;
    g_view->SelectionChanged(c.hwnd);
}

// The format new text would take: the pending one, else that of the character to the left. Just
// after a paragraph break it looks right instead, so in "ab\rcd" position 2 takes the format of
// 'b' and position 3 that of 'c'. The reference may point into the document, so copy it before
// editing.
const CharFormat& FormatAtCaret(const Control& c) {
    if (c.typingSet) return c.typing;
    const Document& d = c.doc;
    const std::size_t at = c.SelMin();
    if (d.Empty()) return d.EndFormat();
    if (at > 0 && d.At(at - 1) != richedit::kParagraphBreak) return d.FormatAt(at - 1);
    if (at < d.Length()) return d.FormatAt(at);
    // Reached when the text ends in a paragraph break and the caret is behind it: there is no
    // character to the right, so the break's own format serves.
    return at > 0 ? d.FormatAt(at - 1) : d.EndFormat();
}

// Selected characters count as free because the insertion replaces them: with limit 10, length 8
// and 3 selected, 5 are kept and 5 fit. The comparison keeps the unsigned subtraction from
// wrapping when the limit was lowered below the text already there.
std::size_t Room(const Control& c) {
    const std::size_t kept = c.doc.Length() - (c.SelMax() - c.SelMin());
    return c.limit > kept ? c.limit - kept : 0;
}

// Replaces the selection with text typed or pasted in the typing format; what the limit leaves no
// room for is not inserted.
void ReplaceSelection(Control& c, std::u32string text) {
    // An EDIT holds a single line, so breaks and tabs are dropped before the room is counted.
    if (c.kind == ControlKind::Edit)
        std::erase_if(text, [](char32_t ch) { return ch == U'\r' || ch == U'\n' || ch == U'\t'; });
    const std::size_t room = Room(c);
    if (text.size() > room) text.resize(room);
    // With nothing to insert and nothing selected the modified flag stays as it was. Empty text
    // over a selection goes on and deletes it.
    if (text.empty() && c.anchor == c.caret) return;
    // A copy, taken before Erase, because the reference returned may point at a format of the very
    // characters about to go.
    const CharFormat format = FormatAtCaret(c);
    const std::size_t from = c.SelMin();
    c.doc.Erase(from, c.SelMax());
    const std::size_t n = c.doc.Insert(from, text, format);
    // The caret lands behind what was inserted. The pending format can be dropped, since the next
    // character inherits from the one now on its left.
    c.anchor = c.caret = from + n;
    c.typingSet = false;
    c.modified = true;
    Changed(c);
}

// An empty range is no edit: it leaves the modified flag alone and sends no notice. Callers rely
// on this to pass SelMin and SelMax without first checking for a selection.
void DeleteRange(Control& c, std::size_t from, std::size_t to) {
    if (from >= to) return;
    // The typed format survives a deletion that leaves the caret where the text began.
    c.doc.Erase(from, to);
    c.anchor = c.caret = from;
    c.typingSet = false;
    c.modified = true;
    Changed(c);
}

// With nothing selected the clipboard keeps its contents. Both forms are written whatever the
// control's kind, so text copied from an EDIT also has its RTF.
void Copy(const Control& c) {
    if (c.anchor == c.caret) return;
    g_clipboardRtf = richedit::WriteRtf(c.doc, c.SelMin(), c.SelMax());
    g_clipboardText.assign(c.doc.Text().substr(c.SelMin(), c.SelMax() - c.SelMin()));
    // Called after g_clipboardText is set. A listener that hands the same text back to
    // SetClipboardText therefore meets its equality check, and the RTF form survives.
    if (g_clipboardListener) g_clipboardListener(g_clipboardText);
}

// A RICHEDIT prefers the RTF form and so keeps formats; an EDIT, or a clipboard without RTF, goes
// through ReplaceSelection with the plain text.
void Paste(Control& c) {
    if (c.readOnly) return;
    if (c.kind == ControlKind::RichEdit && !g_clipboardRtf.empty()) {
        richedit::RtfLimits limits;
        // Measured while the selection still stands, since Room counts the selected characters as
        // free. The same figure bounds both the reading and the insertion.
        limits.maxChars = Room(c);
        const Document pasted = richedit::ReadRtf(
            std::span(reinterpret_cast<const std::uint8_t*>(g_clipboardRtf.data()),
                      g_clipboardRtf.size()),
            limits);
        const std::size_t from = c.SelMin();
        c.doc.Erase(from, c.SelMax());
        const std::size_t n = c.doc.InsertDocument(from, pasted, limits.maxChars);
        c.anchor = c.caret = from + n;
        c.typingSet = false;
        c.modified = true;
        Changed(c);
        return;
    }
    ReplaceSelection(c, g_clipboardText);
}

// Words are split by blanks, tabs and paragraph breaks alone, so "a,b" is one word to Ctrl+Left
// and Ctrl+Right.
bool IsWordChar(char32_t ch) {
    return ch != U' ' && ch != U'\t' && ch != richedit::kParagraphBreak;
}

// Skips the blanks before the position, then the word before them. In "ab cd", position 5 goes to
// 3, and 3 goes to 0.
std::size_t WordLeft(const Document& d, std::size_t pos) {
    while (pos > 0 && !IsWordChar(d.At(pos - 1))) --pos;
    while (pos > 0 && IsWordChar(d.At(pos - 1))) --pos;
    return pos;
}

// Leaves the current word and then the blanks after it, so it stops at the start of the next word:
// in "ab cd", position 0 goes to 3.
std::size_t WordRight(const Document& d, std::size_t pos) {
    while (pos < d.Length() && IsWordChar(d.At(pos))) ++pos;
    while (pos < d.Length() && !IsWordChar(d.At(pos))) ++pos;
    return pos;
}

// The control's lines as it wraps them at its width.
std::vector<richedit::Line> ScreenLines(const Control& c, richedit::Layout& layout) {
    RECT r;
    GetClientRect(c.hwnd, &r);
    // The margin comes off both sides, and at least one pixel is kept so a tiny window still gives
    // a valid width. A client width of 208 pixels gives (208 - 8) * 15 = 3000 twips.
    const int width =
        std::max<int>(1, (r.right - r.left) - 2 * kInnerMarginPx) * kTwipsPerScreenPixel;
    auto lines = layout.LayOut(0, c.doc.Length(), width, -1).lines;
    // A caret behind a final paragraph break needs a line to stand on, so an empty one is added:
    // "ab\r" gets a last line from 3 to 3. This also means the result is never empty, which
    // KeyDown relies on when it indexes it.
    if (lines.empty() || c.doc.Empty() ||
        c.doc.At(c.doc.Length() - 1) == richedit::kParagraphBreak) {
        richedit::Line last;
        last.start = last.end = c.doc.Length();
        lines.push_back(last);
    }
    return lines;
}

std::size_t LineIndexOf(const std::vector<richedit::Line>& lines, std::size_t pos) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& l = lines[i];
        const bool lastChar = l.end > l.start && l.end == pos && (i + 1 == lines.size());
        if ((pos >= l.start && pos < l.end) || lastChar) return i;
    }
    return lines.empty() ? 0 : lines.size() - 1;
}

// With Shift held the anchor stays and the selection grows or shrinks; without it both ends go to
// the new place. Only vertical moves keep preferredX.
void MoveCaret(Control& c, std::size_t to, bool keepPreferredX = false) {
    if (!keepPreferredX) c.preferredX = -1;
    Select(c, Shift() ? c.anchor : to, to);
}

void KeyDown(Control& c, UINT vk) {
    const Document& d = c.doc;
    const bool shift = Shift(), ctrl = Ctrl();
    const bool hasSelection = c.anchor != c.caret;
    switch (vk) {
    case VK_LEFT:
        // Without Shift, an arrow key first collapses a selection to the edge on its side instead
        // of moving a further character.
        if (hasSelection && !shift)
            MoveCaret(c, c.SelMin());
        else
            MoveCaret(c, ctrl ? WordLeft(d, c.caret) : (c.caret > 0 ? c.caret - 1 : 0));
        return;
    case VK_RIGHT:
        if (hasSelection && !shift)
            MoveCaret(c, c.SelMax());
        else
            MoveCaret(c, ctrl ? WordRight(d, c.caret) : std::min(d.Length(), c.caret + 1));
        return;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END: {
        // An EDIT has one line, so upward keys mean the start of the text and downward keys its
        // end. Ctrl+Home and Ctrl+End do the same in both kinds, and neither case needs a layout.
        if (c.kind == ControlKind::Edit || (ctrl && (vk == VK_HOME || vk == VK_END))) {
            if (vk == VK_HOME || vk == VK_UP || vk == VK_PRIOR)
                MoveCaret(c, 0);
            else
                MoveCaret(c, d.Length());
            return;
        }
        richedit::Layout layout(d);
        const auto lines = ScreenLines(c, layout);
        const std::size_t at = LineIndexOf(lines, c.caret);
        const auto& line = lines[at];
        if (vk == VK_HOME) {
            MoveCaret(c, line.start);
            return;
        }
        if (vk == VK_END) {
            std::size_t end = line.end;
            // The break belongs to its line, but a caret behind it would show on the next one. A
            // line "ab\r" from 0 to 3 therefore ends at 2.
            if (end > line.start && d.At(end - 1) == richedit::kParagraphBreak) --end;
            MoveCaret(c, end);
            return;
        }
        // Taken only on the first step of a vertical run, so passing through a short line does not
        // lose the column.
        if (c.preferredX < 0) c.preferredX = layout.XOf(line, c.caret);
        RECT r;
        GetClientRect(c.hwnd, &r);
        std::size_t step = 1;
        // A page is the number of lines that fit, less one that stays in sight. With a client
        // height of 200 pixels and a line height of 300 twips (20 pixels), that is 200 / 20 - 1 =
        // 9 lines. The current line's height stands for all of them, and the step is at least 1.
        if (vk == VK_PRIOR || vk == VK_NEXT) {
            const int lineHeight = std::max(1, line.height / kTwipsPerScreenPixel);
            step = static_cast<std::size_t>(
                std::max(1, static_cast<int>(r.bottom - r.top) / lineHeight - 1));
        }
        const bool up = vk == VK_UP || vk == VK_PRIOR;
        // The test before subtracting keeps the unsigned index from wrapping above the first line.
        const std::size_t target =
            up ? (at >= step ? at - step : 0) : std::min(lines.size() - 1, at + step);
        // Already on the first or last line: the caret goes to the very start or end of the text,
        // and the preferred column is forgotten.
        if (target == at) {
            MoveCaret(c, up ? 0 : d.Length());
            return;
        }
        MoveCaret(c, layout.PositionAt(lines[target], c.preferredX), true);
        return;
    }
    case VK_DELETE:
        if (c.readOnly) return;
        // Shift+Delete cuts. With nothing selected both calls do nothing.
        if (shift) {
            Copy(c);
            DeleteRange(c, c.SelMin(), c.SelMax());
        } else if (hasSelection) {
            DeleteRange(c, c.SelMin(), c.SelMax());
        } else {
            // At the end of the text both bounds are equal and DeleteRange ignores the call.
            DeleteRange(c, c.caret, std::min(d.Length(), c.caret + 1));
        }
        return;
    case VK_INSERT:
        if (ctrl)
            Copy(c);
        else if (shift)
            Paste(c);
        return;
    default: return;
    }
}

// Control keys arrive as their control codes, Ctrl+A as 1 and so on, and are handled before
// ordinary text. Selecting and copying work in a read-only control; the cases that edit check the
// flag, Paste doing so itself.
void CharTyped(Control& c, WPARAM code) {
    const auto ch = static_cast<std::uint32_t>(code);
    switch (ch) {
    case 1: // Ctrl+A
        c.preferredX = -1;
        Select(c, 0, c.doc.Length());
        return;
    case 3: Copy(c); return;   // Ctrl+C
    case 22: Paste(c); return; // Ctrl+V
    case 24:                   // Ctrl+X
        if (c.readOnly) return;
        Copy(c);
        DeleteRange(c, c.SelMin(), c.SelMax());
        return;
    case 8: // Backspace
        if (c.readOnly) return;
        if (c.anchor != c.caret)
            DeleteRange(c, c.SelMin(), c.SelMax());
        else if (c.caret > 0)
            DeleteRange(c, c.caret - 1, c.caret);
        return;
    case '\r':
        if (c.readOnly || c.kind == ControlKind::Edit) return;
        ReplaceSelection(c, std::u32string(1, richedit::kParagraphBreak));
        return;
    case '\t':
        if (c.readOnly || c.kind == ControlKind::Edit) return;
        ReplaceSelection(c, U"\t");
        return;
    default: break;
    }
    // The remaining codes below a blank are control keys with no meaning here.
    if (ch < 0x20 || c.readOnly) return;
    char32_t u = ch;
    // Codes below 0x100 are taken as Windows-1252 bytes, so 0x80 becomes the euro sign U+20AC;
    // larger ones are taken as code points.
    if (ch < 0x100) u = Cp1252ToUnicode(static_cast<unsigned char>(ch));
    if (!u || !richedit::IsKeepableCodePoint(u)) return;
    c.preferredX = -1;
    ReplaceSelection(c, std::u32string(1, u));
}

// ---- Formats as the messages carry them ---------------------------------------------------------

DWORD DescribeFormat(const CharFormat& f, CHARFORMAT* cf) {
    cf->dwEffects = (f.bold ? CFE_BOLD : 0) | (f.italic ? CFE_ITALIC : 0) |
                    (f.underline ? CFE_UNDERLINE : 0) | (f.autoColour ? CFE_AUTOCOLOR : 0);
    cf->yHeight = f.sizeTwips;
    cf->yOffset = f.offsetTwips;
    cf->crTextColor = f.colour;
    cf->bCharSet = f.charset;
    cf->bPitchAndFamily = f.pitchFamily;
    // Cleared first and filled to one byte less than its size, so a long face name is cut and
    // still ends in a zero.
    std::memset(cf->szFaceName, 0, sizeof cf->szFaceName);
    std::memcpy(cf->szFaceName, f.face.data(), std::min(f.face.size(), sizeof cf->szFaceName - 1));
    return CFM_ALL;
}

// Reads every field whatever dwMask says. The result must be used together with the mask, which
// decides which attributes count.
CharFormat FromCharFormat(const CHARFORMAT& cf) {
    CharFormat f;
    // A name that fills the whole array has no closing zero, so the length is bounded by the
    // array.
    f.face.assign(cf.szFaceName, strnlen(cf.szFaceName, sizeof cf.szFaceName));
    f.sizeTwips = cf.yHeight;
    f.offsetTwips = cf.yOffset;
    f.bold = (cf.dwEffects & CFE_BOLD) != 0;
    f.italic = (cf.dwEffects & CFE_ITALIC) != 0;
    f.underline = (cf.dwEffects & CFE_UNDERLINE) != 0;
    f.autoColour = (cf.dwEffects & CFE_AUTOCOLOR) != 0;
    f.colour = cf.crTextColor;
    f.charset = cf.bCharSet;
    f.pitchFamily = cf.bPitchAndFamily;
    return f;
}

// One mask bit for each attribute that differs. Pitch and family count as part of the face, and
// the automatic colour flag as part of the colour.
DWORD Differences(const CharFormat& a, const CharFormat& b) {
    DWORD d = 0;
    if (a.face != b.face || a.pitchFamily != b.pitchFamily) d |= CFM_FACE;
    if (a.charset != b.charset) d |= CFM_CHARSET;
    if (a.sizeTwips != b.sizeTwips) d |= CFM_SIZE;
    if (a.bold != b.bold) d |= CFM_BOLD;
    if (a.italic != b.italic) d |= CFM_ITALIC;
    if (a.underline != b.underline) d |= CFM_UNDERLINE;
    if (a.autoColour != b.autoColour || a.colour != b.colour) d |= CFM_COLOR;
    if (a.offsetTwips != b.offsetTwips) d |= CFM_OFFSET;
    return d;
}

// Lets Document's own mask handling do the merge: the base becomes the end format of an empty
// document, the change is applied there, and the end format is read back. Defaults and typing
// formats thus follow the same mask rules as text.
CharFormat Merged(CharFormat base, DWORD mask, const CharFormat& with) {
    Document scratch;
    scratch.SetEndFormat(base);
    scratch.ApplyFormat(0, 0, mask, with, true);
    return scratch.EndFormat();
}

// Describes the first selected character and clears the mask bit of each attribute that varies
// over the selection. If one character is bold and the next is not but their sizes agree, CFM_BOLD
// goes and CFM_SIZE stays. With nothing selected it reports the format typing would use.
LRESULT GetCharFormat(Control& c, WPARAM which, CHARFORMAT* cf) {
    if (!cf) return 0;
    if (which == SCF_DEFAULT) return cf->dwMask = DescribeFormat(c.defaultFormat, cf);
    if (c.anchor == c.caret) return cf->dwMask = DescribeFormat(FormatAtCaret(c), cf);
    const Document& d = c.doc;
    const CharFormat& first = d.FormatAt(c.SelMin());
    DWORD mask = DescribeFormat(first, cf);
    int last = d.FormatIndexAt(c.SelMin());
    for (std::size_t i = c.SelMin() + 1; i < c.SelMax(); ++i) {
        // Neighbours mostly share a format index, so attributes are compared only where it
        // changes.
        if (d.FormatIndexAt(i) == last) continue;
        last = d.FormatIndexAt(i);
        // Comparing with the first format is enough: two later formats that differ from each other
        // cannot both equal the first.
        mask &= ~Differences(first, d.FormatAt(i));
    }
    cf->dwMask = mask;
    return mask;
}

LRESULT SetCharFormat(Control& c, WPARAM which, const CHARFORMAT* cf) {
    if (!cf) return FALSE;
    const DWORD mask = cf->dwMask & CFM_ALL;
    const CharFormat with = FromCharFormat(*cf);
    if (which & SCF_ALL) {
        c.doc.ApplyFormat(0, c.doc.Length(), mask, with, true);
        // The default follows too, so text set later looks like the text already here.
        c.defaultFormat = Merged(c.defaultFormat, mask, with);
    } else if (which & (SCF_SELECTION | SCF_WORD)) {
        // No text changes here, so the modified flag stays and the view is not told. Successive
        // calls add up, because FormatAtCaret returns the pending format: bold and then italic
        // gives both.
        if (c.anchor == c.caret) {
            c.typing = Merged(FormatAtCaret(c), mask, with);
            c.typingSet = true;
            return TRUE;
        }
        c.doc.ApplyFormat(c.SelMin(), c.SelMax(), mask, with);
    } else {
        c.defaultFormat = Merged(c.defaultFormat, mask, with);
        // Existing text keeps its formats, but an empty document has only its end format, and that
        // is what typing would start from.
        if (c.doc.Empty()) c.doc.SetEndFormat(c.defaultFormat);
    }
    if (c.kind == ControlKind::RichEdit) c.modified = true;
    Changed(c);
    return TRUE;
}

// Works on whole paragraphs, from the one holding the selection's start to the one holding its
// end, so a bare caret aligns its own paragraph. Alignment is the only attribute taken; a mask
// without it returns FALSE.
LRESULT SetParaFormat(Control& c, const PARAFORMAT* pf) {
    if (!pf || !(pf->dwMask & PFM_ALIGNMENT)) return FALSE;
    const Align a = pf->wAlignment == PFA_CENTER  ? Align::Centre
                    : pf->wAlignment == PFA_RIGHT ? Align::Right
                                                  : Align::Left;
    c.doc.SetAlign(c.doc.ParagraphOf(c.SelMin()), c.doc.ParagraphOf(c.SelMax()), a);
    c.modified = true;
    Changed(c);
    return TRUE;
}

// Reports the first paragraph's alignment, and a mask of 0 when another selected paragraph
// differs.
LRESULT GetParaFormat(Control& c, PARAFORMAT* pf) {
    if (!pf) return 0;
    const std::size_t first = c.doc.ParagraphOf(c.SelMin()), last = c.doc.ParagraphOf(c.SelMax());
    const Align a = c.doc.ParagraphAlign(first);
    bool same = true;
    for (std::size_t p = first + 1; p <= last; ++p) same = same && c.doc.ParagraphAlign(p) == a;
    pf->wAlignment = a == Align::Centre ? PFA_CENTER : a == Align::Right ? PFA_RIGHT : PFA_LEFT;
    pf->dwMask = same ? PFM_ALIGNMENT : 0;
    return pf->dwMask;
}

// ---- Streams ----------------------------------------------------------------------------------

LRESULT StreamIn(Control& c, WPARAM flags, EDITSTREAM* es) {
    if (!es || !es->pfnCallback) return 0;
    const bool selectionOnly = (flags & SFF_SELECTION) != 0;
    richedit::RtfLimits limits;
    // Replacing the selection may use only the room around it; replacing the whole text may use
    // the full limit.
    limits.maxChars = selectionOnly ? Room(c) : c.limit;
    limits.plainText = (flags & SF_RTF) == 0;
    richedit::RtfReader reader(limits);
    std::array<BYTE, kStreamChunk> buffer{};
    es->dwError = 0;
    for (;;) {
        LONG got = 0;
        const DWORD result = es->pfnCallback(es->dwCookie, buffer.data(), kStreamChunk, &got);
        // An error ends the reading but not the load: what arrived before it still goes into the
        // control, and the caller finds the code in dwError.
        if (result != 0) {
            es->dwError = result;
            break;
        }
        if (got <= 0) break;
        // The count comes from the callback, so it is capped at the buffer's size before the span
        // is made.
        reader.Feed(
            std::span(buffer.data(), static_cast<std::size_t>(std::min(got, kStreamChunk))));
    }
    Document read = reader.Finish();
    // Plain text carries no formats of its own and takes the control's default, its end format
    // included.
    if (limits.plainText) read.ApplyFormat(0, read.Length(), CFM_ALL, c.defaultFormat, true);
    if (c.kind == ControlKind::Edit) {
        // One line only: the first paragraph.
        const std::size_t end = read.ParagraphEnd(0);
        read = read.Slice(0, end);
    }
    // Taken before the text is moved into the control.
    const std::size_t n = read.Length();
    if (selectionOnly) {
        const std::size_t from = c.SelMin();
        c.doc.Erase(from, c.SelMax());
        c.doc.InsertDocument(from, read, limits.maxChars);
        c.anchor = c.caret = from + n;
        c.modified = true;
    } else {
        c.doc = std::move(read);
        c.anchor = c.caret = 0;
        // A whole load is a fresh start and counts as unmodified, while streaming into the
        // selection is an edit.
        c.modified = false;
    }
    c.typingSet = false;
    c.measured = false;
    Changed(c);
    return static_cast<LRESULT>(n);
}

// Files get "\r\n"; the window text keeps one '\r' a paragraph, so its length and the
// character positions of the messages agree.
std::string PlainText(const Document& d, std::size_t from, std::size_t to, bool crlf = true) {
    std::string out;
    for (std::size_t i = from; i < to; ++i) {
        if (d.At(i) == richedit::kParagraphBreak) {
            out += crlf ? "\r\n" : "\r";
            continue;
        }
        // A character with no Windows-1252 byte becomes '?'. Each character thus gives exactly one
        // byte, which keeps the window text as long as WM_GETTEXTLENGTH says.
        const unsigned char b = richedit::Cp1252Byte(d.At(i));
        out += b ? static_cast<char>(b) : '?';
    }
    return out;
}

// Builds the complete output first, then offers it in pieces. The result is the number of bytes
// the callback took, which falls short of the total when it stopped early.
LRESULT StreamOut(Control& c, WPARAM flags, EDITSTREAM* es) {
    if (!es || !es->pfnCallback) return 0;
    const bool selectionOnly = (flags & SFF_SELECTION) != 0;
    const std::size_t from = selectionOnly ? c.SelMin() : 0;
    const std::size_t to = selectionOnly ? c.SelMax() : c.doc.Length();
    const std::string bytes =
        (flags & SF_RTF) ? richedit::WriteRtf(c.doc, from, to) : PlainText(c.doc, from, to);
    std::array<BYTE, kStreamChunk> buffer{};
    std::size_t pos = 0;
    es->dwError = 0;
    while (pos < bytes.size()) {
        const LONG offered =
            static_cast<LONG>(std::min<std::size_t>(kStreamChunk, bytes.size() - pos));
        std::memcpy(buffer.data(), bytes.data() + pos, static_cast<std::size_t>(offered));
        LONG taken = 0;
        const DWORD result = es->pfnCallback(es->dwCookie, buffer.data(), offered, &taken);
        if (result != 0) {
            es->dwError = result;
            break;
        }
        // A callback that takes nothing would be offered the same bytes for ever.
        if (taken <= 0) break;
        // The callback may take part of an offer; the next one starts at the first byte not taken.
        // Of 5000 bytes the first offer is 4096, and if 1000 are taken the second starts at 1000.
        pos += static_cast<std::size_t>(std::min(taken, offered));
    }
    return static_cast<LRESULT>(pos);
}

// ---- Pages ------------------------------------------------------------------------------------

void DrawPage(Control& c, const richedit::Page& page, const RECT& area, HDC dc) {
    if (!printing::IsPrinterDC(dc)) return;
    const int dpiX = GetDeviceCaps(dc, LOGPIXELSX), dpiY = GetDeviceCaps(dc, LOGPIXELSY);
    richedit::Layout layout(c.doc);
    for (const richedit::Fragment& f : layout.Fragments(page)) {
        printing::TextStyle style;
        style.face = f.format.face;
        style.heightTwips = f.format.sizeTwips;
        style.bold = f.format.bold;
        style.italic = f.format.italic;
        style.underline = f.format.underline;
        style.autoColour = f.format.autoColour;
        style.colour = f.format.colour;
        // Layout works in twips, 1440 to the inch, and the device in dots: 720 twips at 300 dots
        // per inch give 150.
        printing::DrawTextOnPage(dc, MulDiv(area.left + f.x, dpiX, 1440),
                                 MulDiv(area.top + f.baseline, dpiY, 1440),
                                 MulDiv(f.width, dpiX, 1440), richedit::ToUtf8(f.text), style);
    }
}

// Lays out one page from cpMin and returns the position where the next begins, which the caller
// passes as the following cpMin. With render 0 it only measures, and EM_DISPLAYBAND can draw the
// page later. A null range forgets the measurement.
LRESULT FormatRange(Control& c, WPARAM render, FORMATRANGE* fr) {
    if (!fr) {
        c.measured = false;
        c.page = {};
        return 0;
    }
    const std::size_t len = c.doc.Length();
    const std::size_t from =
        static_cast<std::size_t>(std::clamp<LONG>(fr->chrg.cpMin, 0, static_cast<LONG>(len)));
    // A negative end means the rest of the text.
    const std::size_t to =
        fr->chrg.cpMax < 0 ? len
                           : std::min<std::size_t>(static_cast<std::size_t>(fr->chrg.cpMax), len);
    const int width = std::max<int>(1, fr->rc.right - fr->rc.left);
    const int height = std::max<int>(1, fr->rc.bottom - fr->rc.top);
    richedit::Layout layout(c.doc);
    // An end before the start is raised to the start, which gives an empty range instead of a
    // reversed one.
    c.page = layout.LayOut(from, std::max(from, to), width, height);
    c.pageRect = fr->rc;
    // Only the handle is kept, so the device context must still exist when EM_DISPLAYBAND draws to
    // it.
    c.pageDC = fr->hdc;
    c.pageChanges = c.changes;
    c.measured = true;
    if (render) DrawPage(c, c.page, fr->rc, fr->hdc);
    return static_cast<LRESULT>(c.page.next);
}

LRESULT DisplayBand(Control& c, const RECT* area) {
    // A page measured before the text changed no longer matches it.
    if (!c.measured || c.pageChanges != c.changes) return FALSE;
    DrawPage(c, c.page, area ? *area : c.pageRect, c.pageDC);
    return TRUE;
}

// ---- The window procedure -----------------------------------------------------------------------

void SetText(Control& c, const char* text) {
    std::u32string t = richedit::FromCp1252(text ? text : "");
    // "\r\n" and a lone '\n' each end a paragraph.
    std::u32string normal;
    for (std::size_t i = 0; i < t.size(); ++i) {
        // The '\r' of a pair is skipped and its '\n' becomes the break, so "a\r\nb" is stored as
        // "a\rb", three characters.
        if (t[i] == U'\r' && i + 1 < t.size() && t[i + 1] == U'\n') continue;
        normal += t[i] == U'\n' ? richedit::kParagraphBreak : t[i];
    }
    // The lines of an EDIT are joined, not cut at the first: "a\r\nb" becomes "ab".
    if (c.kind == ControlKind::Edit) std::erase_if(normal, [](char32_t ch) { return ch == U'\r'; });
    if (normal.size() > c.limit) normal.resize(c.limit);
    c.doc.Clear();
    c.doc.SetEndFormat(c.defaultFormat);
    c.doc.Insert(0, normal, c.defaultFormat);
    c.anchor = c.caret = 0;
    c.typingSet = false;
    // Text set by the program counts as unmodified until the user edits it.
    c.modified = false;
    Changed(c);
}

// Serves both window classes. WM_CREATE makes the Control, and later messages look it up by
// window.
LRESULT ControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        const auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        auto c = std::make_unique<Control>();
        c->hwnd = hwnd;
        // The class name is compared without case, and anything but EDIT is treated as a RICHEDIT.
        c->kind = cs && cs->lpszClass && strcasecmp(cs->lpszClass, kEditClass) == 0
                      ? ControlKind::Edit
                      : ControlKind::RichEdit;
        c->readOnly = cs && (static_cast<DWORD>(cs->style) & ES_READONLY) != 0;
        if (c->kind == ControlKind::Edit) c->limit = 30000;
        c->doc.SetEndFormat(c->defaultFormat);
        // Moving the unique_ptr leaves the object where it is, so this reference stays good. The
        // Control is listed before SetText runs because the notices sent from there may make the
        // view look it up.
        Control& ref = *c;
        g_controls.push_back(std::move(c));
        if (cs && cs->lpszName && *cs->lpszName) SetText(ref, cs->lpszName);
        g_view->ControlCreated(hwnd);
        return 0;
    }
    Control* c = Find(hwnd);
    // Covers messages that arrive before WM_CREATE or after WM_DESTROY.
    if (!c) return DefWindowProc(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_DESTROY:
        // The view is told while the Control can still be queried. The next line frees it, so c
        // must not be used after that.
        g_view->ControlDestroyed(hwnd);
        std::erase_if(g_controls, [hwnd](const auto& p) { return p->hwnd == hwnd; });
        return 0;
    case WM_SETTEXT: SetText(*c, reinterpret_cast<const char*>(lParam)); return TRUE;
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(c->doc.Length());
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<char*>(lParam);
        if (!buffer || wParam == 0) return 0;
        const std::string text = PlainText(c->doc, 0, c->doc.Length(), false);
        // wParam counts the closing zero. A buffer of 4 for "hello" receives "hel" and the result
        // is 3.
        const std::size_t n = std::min<std::size_t>(text.size(), wParam - 1);
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case WM_SETFOCUS: g_view->FocusChanged(hwnd, true); return 0;
    case WM_KILLFOCUS: g_view->FocusChanged(hwnd, false); return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case kViewFocus:
        if (GetFocus() != hwnd) SetFocus(hwnd);
        return 0;
    case kViewSelect:
        c->preferredX = -1;
        Select(*c, static_cast<std::size_t>(wParam), static_cast<std::size_t>(lParam));
        return 0;
    case WM_KEYDOWN: KeyDown(*c, static_cast<UINT>(wParam)); return 0;
    case WM_CHAR: CharTyped(*c, wParam); return 0;
    case WM_CUT:
        if (c->readOnly) return 0;
        Copy(*c);
        DeleteRange(*c, c->SelMin(), c->SelMax());
        return 0;
    case WM_COPY: Copy(*c); return 0;
    case WM_PASTE: Paste(*c); return 0;
    case WM_CLEAR:
        if (!c->readOnly) DeleteRange(*c, c->SelMin(), c->SelMax());
        return 0;
    case EM_GETSEL: {
        if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(c->SelMin());
        if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(c->SelMax());
        // The return value has only 16 bits for each end, so larger positions are held at 0xFFFF;
        // the two pointers receive them in full.
        return MAKELONG(static_cast<WORD>(std::min<std::size_t>(c->SelMin(), 0xFFFF)),
                        static_cast<WORD>(std::min<std::size_t>(c->SelMax(), 0xFFFF)));
    }
    case EM_SETSEL: {
        const auto start = static_cast<LONG>(wParam), end = static_cast<LONG>(lParam);
        const std::size_t len = c->doc.Length();
        // A negative start drops the selection at the caret. A negative end means the end of the
        // text, so 0 and -1 select everything.
        if (start < 0)
            Select(*c, c->caret, c->caret);
        else
            Select(*c, static_cast<std::size_t>(start),
                   end < 0 ? len : static_cast<std::size_t>(end));
        return 0;
    }
    case EM_EXGETSEL:
        if (auto* r = reinterpret_cast<CHARRANGE*>(lParam)) {
            r->cpMin = static_cast<LONG>(c->SelMin());
            r->cpMax = static_cast<LONG>(c->SelMax());
        }
        return 0;
    case EM_EXSETSEL: {
        const auto* r = reinterpret_cast<const CHARRANGE*>(lParam);
        // Same rules for negative values as EM_SETSEL. The caret's position is returned, and a
        // null range only asks for it.
        if (!r) return static_cast<LRESULT>(c->caret);
        const std::size_t len = c->doc.Length();
        if (r->cpMin < 0)
            Select(*c, c->caret, c->caret);
        else if (r->cpMax < 0)
            Select(*c, static_cast<std::size_t>(r->cpMin), len);
        else
            Select(*c, static_cast<std::size_t>(r->cpMin), static_cast<std::size_t>(r->cpMax));
        return static_cast<LRESULT>(c->caret);
    }
    case EM_REPLACESEL:
        ReplaceSelection(*c,
                         richedit::FromCp1252(lParam ? reinterpret_cast<const char*>(lParam) : ""));
        return 0;
    case EM_GETMODIFY: return c->modified ? TRUE : FALSE;
    case EM_SETMODIFY: c->modified = wParam != 0; return 0;
    case EM_SETREADONLY:
        c->readOnly = wParam != 0;
        // The text is the same, so Changed is not used: a page measured earlier stays valid, but
        // the view can show the new state.
        g_view->ContentChanged(hwnd);
        return TRUE;
    case EM_LIMITTEXT:
        c->limit = wParam ? static_cast<std::size_t>(wParam)
                          : (c->kind == ControlKind::Edit ? 0x7FFFFFFE : kDefaultLimit);
        return 0;
    case EM_EXLIMITTEXT:
        c->limit = lParam > 0 ? static_cast<std::size_t>(lParam) : kDefaultLimit;
        return 0;
    case EM_GETLIMITTEXT: return static_cast<LRESULT>(c->limit);
    case EM_GETCHARFORMAT: return GetCharFormat(*c, wParam, reinterpret_cast<CHARFORMAT*>(lParam));
    case EM_SETCHARFORMAT:
        return SetCharFormat(*c, wParam, reinterpret_cast<const CHARFORMAT*>(lParam));
    case EM_GETPARAFORMAT: return GetParaFormat(*c, reinterpret_cast<PARAFORMAT*>(lParam));
    case EM_SETPARAFORMAT: return SetParaFormat(*c, reinterpret_cast<const PARAFORMAT*>(lParam));
    case EM_STREAMIN: return StreamIn(*c, wParam, reinterpret_cast<EDITSTREAM*>(lParam));
    case EM_STREAMOUT: return StreamOut(*c, wParam, reinterpret_cast<EDITSTREAM*>(lParam));
    case EM_FORMATRANGE: return FormatRange(*c, wParam, reinterpret_cast<FORMATRANGE*>(lParam));
    case EM_DISPLAYBAND: return DisplayBand(*c, reinterpret_cast<const RECT*>(lParam));
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

void RegisterControlClass(const char* name) {
    WNDCLASS wc;
    wc.lpfnWndProc = ControlProc;
    wc.lpszClassName = name;
    RegisterClass(&wc);
}

} // namespace

// ---- Libraries and helpers
// ------------------------------------------------------------------------

HMODULE LoadLibrary(LPCSTR name) {
    if (!name) return nullptr;
    std::string_view n(name);
    // Either kind of slash ends the folder part, so a full path is accepted.
    if (const auto slash = n.find_last_of("/\\"); slash != std::string_view::npos)
        n.remove_prefix(slash + 1);
    // The length is checked first because the comparison covers only 12 characters and would also
    // accept a longer name that begins with them.
    if (n.size() != 12 || strncasecmp(n.data(), "RICHED32.DLL", 12) != 0) return nullptr;
    if (g_richEditLoads++ == 0) RegisterControlClass(kRichEditClass);
    return reinterpret_cast<HMODULE>(&g_moduleTag);
}

// The class goes away with the last load. A foreign handle or one call too many returns FALSE and
// changes nothing.
BOOL FreeLibrary(HMODULE module) {
    if (module != reinterpret_cast<HMODULE>(&g_moduleTag) || g_richEditLoads == 0) return FALSE;
    if (--g_richEditLoads == 0) UnregisterClass(kRichEditClass, nullptr);
    return TRUE;
}

// The same name in any case gets the same number: the first is 0xC000, the next new one 0xC001.
// The cap keeps the highest at 0xFFFE; 0 means failure.
UINT RegisterClipboardFormat(LPCSTR name) {
    if (!name || !*name) return 0;
    for (std::size_t i = 0; i < g_clipboardFormats.size(); ++i)
        if (strcasecmp(g_clipboardFormats[i].c_str(), name) == 0)
            return static_cast<UINT>(0xC000 + i);
    if (g_clipboardFormats.size() >= 0x3FFF) return 0;
    g_clipboardFormats.emplace_back(name);
    return static_cast<UINT>(0xC000 + g_clipboardFormats.size() - 1);
}

// Multiplies in 64 bits and rounds halves away from zero by working on magnitudes: 7 * 1 / 2 gives
// 4 and -7 * 1 / 2 gives -4. A zero divisor or a result outside int gives -1, which can also be a
// genuine result.
int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    const std::int64_t product = static_cast<std::int64_t>(a) * b;
    const bool negative = (product < 0) != (c < 0);
    const std::int64_t magnitude =
        (std::abs(product) + std::abs(static_cast<std::int64_t>(c)) / 2) /
        std::abs(static_cast<std::int64_t>(c));
    const std::int64_t result = negative ? -magnitude : magnitude;
    if (result > INT32_MAX || result < INT32_MIN) return -1;
    return static_cast<int>(result);
}

namespace platform {
// EDIT is the one class registered through here. RICHEDIT exists only after LoadLibrary.
bool RegisterSystemClass(const char* name) {
    if (!name || strcasecmp(name, kEditClass) != 0) return false;
    RegisterControlClass(kEditClass);
    return true;
}
} // namespace platform

namespace richedit {

bool IsControl(HWND hwnd) { return Find(hwnd) != nullptr; }
// An unknown window also answers RichEdit, so use IsControl where that matters.
ControlKind KindOf(HWND hwnd) {
    const Control* c = Find(hwnd);
    return c ? c->kind : ControlKind::RichEdit;
}
bool IsReadOnly(HWND hwnd) {
    const Control* c = Find(hwnd);
    return c && c->readOnly;
}
// The control owns the document: the pointer is good until the window is destroyed, but the
// contents change with each edit.
const Document* DocumentOf(HWND hwnd) {
    const Control* c = Find(hwnd);
    return c ? &c->doc : nullptr;
}
// The ends come in ascending order; CaretOf tells which of them moves.
CHARRANGE SelectionOf(HWND hwnd) {
    const Control* c = Find(hwnd);
    if (!c) return {};
    return CHARRANGE{static_cast<LONG>(c->SelMin()), static_cast<LONG>(c->SelMax())};
}
LONG CaretOf(HWND hwnd) {
    const Control* c = Find(hwnd);
    return c ? static_cast<LONG>(c->caret) : 0;
}
std::string TextUtf8(HWND hwnd) {
    const Control* c = Find(hwnd);
    if (!c) return {};
    std::u32string t(c->doc.Text());
    // One character for one, so character positions still match those of the control.
    std::replace(t.begin(), t.end(), kParagraphBreak, U'\n');
    return ToUtf8(t);
}

// The view is not owned and must outlive its use here; null stops the notices.
void SetControlView(ControlView* view) { g_view = view ? view : &g_nullView; }

// The selection changes when the message is handled, not now. Negative values become 0 here, and
// the upper end is clamped by Select against the text as it is then. Anchor and caret travel
// separately, so a backward selection keeps its direction.
void PostSelect(HWND control, LONG anchor, LONG caret) {
    PostMessage(control, kViewSelect, static_cast<WPARAM>(std::max<LONG>(0, anchor)),
                static_cast<LPARAM>(std::max<LONG>(0, caret)));
}
void PostClickFocus(HWND control) { PostMessage(control, kViewFocus, 0, 0); }

// The same text again keeps the RTF form and with it the formats. Different text clears it, or
// Paste would insert the older RTF instead. The listener is not called, so text coming from
// outside is not echoed back.
void SetClipboardText(std::u32string_view text) {
    if (text == g_clipboardText) return;
    g_clipboardText.assign(text);
    g_clipboardRtf.clear();
}
std::u32string ClipboardText() { return g_clipboardText; }
void SetClipboardListener(ClipboardListener listener) { g_clipboardListener = listener; }

} // namespace richedit

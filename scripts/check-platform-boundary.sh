#!/usr/bin/env bash
# The client sees only the platform layer. GTK, GDK, GLib, X11 and SDL belong to the desktop back
# end; FreeType, fontconfig and FluidSynth to the platform layer (both back ends draw with the
# real fonts and render the real synthesizer).
set -euo pipefail
cd "$(dirname "$0")/.."
fail=0
desktop_only='#[[:space:]]*include[[:space:]]*[<"](gtk/|gdk/|glib|gio/|SDL|libsecret/|X11/)'
platform_only='#[[:space:]]*include[[:space:]]*[<"](ft2build\.h|freetype/|fontconfig/|fluidsynth)'
if hits=$(git grep -n -E "$desktop_only" -- 'src' 'tests' 'tools' 'bench' 'fuzz' ':!src/platform/desktop'); then
  echo "desktop headers outside src/platform/desktop:"; echo "$hits"; fail=1
fi
if hits=$(git grep -n -E "$platform_only" -- 'src' 'tests' 'tools' 'bench' 'fuzz' ':!src/platform'); then
  echo "font or synthesizer headers outside src/platform:"; echo "$hits"; fail=1
fi
exit $fail

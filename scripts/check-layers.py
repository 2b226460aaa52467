#!/usr/bin/env python3
"""The client's layers, bottom up, and the only includes allowed between them.

Every file under src/ belongs to the folder its path starts with (the longest one in LAYERS).
It may include its own folder, any folder of a lower layer, and, between subsystems of the same
layer, only the headers named in CROSSINGS. Anything else is an include against the layer order
and fails the check. `--self-test` plants such includes in a scratch tree and checks that they
fail (and that the allowed ones pass).
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

# Folder -> layer rank, bottom up. Folders of one rank are subsystems that see each other only
# through CROSSINGS.
LAYERS = {
    'platform': 0,
    'toolkit/util': 1,
    'common': 2,
    'link': 3,
    'toolkit': 4,
    'town': 5,
    'world': 5,
    'battle': 5,
    'arena': 5,
    'shell': 6,
}

# (from folder, header) pairs allowed between subsystems, each with why.
CROSSINGS = {
    # The confirmed character selects its slot of the map store.
    ('town', 'world/files/map_store.h'),
    # The equipment screen goes back to the dungeon, the battle or the arena it was opened over,
    # redraws the own party slot there and sets the battle's attack type by the weapon; the spell
    # book's pointing hands turn as the battle's cells do; a refused tavern a script sent the
    # player to ends the dungeon's wait.
    ('town', 'world/dungeon/dungeon.h'),
    ('town', 'battle/battle.h'),
    ('town', 'arena/arena.h'),
    # The character sheet draws the card's caption tabs and texts; the automap colours the
    # other users' markers by class as the card colours their names.
    ('world', 'town/chars/char_card.h'),
    # A party's death takes the equipment screen over the dungeon back through its own exit.
    ('world', 'town/chars/equipment.h'),
    # The script's opcode 34 enters a tavern.
    ('world', 'town/tavern/tavern.h'),
    # The dungeon asks for a battle; the battle ends back in the dungeon: one header each way
    # (CheckEncounter builds the block with BuildBattleArena and sends the request; EndBattle
    # calls ReturnToDungeonScreen, both deaths LeaveDungeon).
    ('world', 'battle/battle.h'),
    ('battle', 'world/dungeon/dungeon.h'),
    # The battle's character sheet draws the card's caption tabs and texts.
    ('battle', 'town/chars/char_card.h'),
    # The arena shares the battle's combatant slots, its animation loader and palette.
    ('arena', 'battle/battle.h'),
}

# The client's own headers; system and library headers are scripts/check-platform-boundary.sh's.
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)


def folder_of(path):
    """The LAYERS folder of a path relative to src/, or None."""
    best = None
    for folder in LAYERS:
        if path == folder or path.startswith(folder + '/'):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def check(root):
    """The includes against the layer order under root/src, as printable lines."""
    faults = []
    src = os.path.join(root, 'src')
    for directory, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith(('.cpp', '.h', '.hpp')):
                continue
            path = os.path.join(directory, name)
            rel = os.path.relpath(path, src).replace(os.sep, '/')
            me = folder_of(rel)
            if me is None:
                continue
            with open(path, errors='replace') as f:
                text = f.read()
            for match in INCLUDE.finditer(text):
                target = match.group(1)
                line = text.count('\n', 0, match.start()) + 1
                where = f'src/{rel}:{line}: {target}'
                them = folder_of(target)
                if them is None or them == me:
                    continue
                if LAYERS[them] < LAYERS[me]:
                    continue
                if LAYERS[them] == LAYERS[me] and (me, target) in CROSSINGS:
                    continue
                faults.append(f'{where} ({me} may not include {them})')
    return faults


def self_test():
    """Plants includes in a scratch tree: the upward and sideways ones must fail, the allowed
    ones pass."""
    planted = {
        'src/common/program.h': '#include "shell/quit.h"\n',
        'src/link/dispatch.cpp': '#include "toolkit/ui/game_message.h"\n',
        'src/toolkit/ui/text.cpp': '#include "town/screens/town_screens.h"\n',
        'src/town/shops/pending.cpp': '#include "battle/pending_state.h"\n',
        'src/world/files/map_store.cpp': '#include "world/viewer/map_viewer.h"\n'
                                         '#include "shell/winmain.h"\n',
    }
    allowed = {
        'src/town/chars/char_select.cpp': '#include "world/files/map_store.h"\n',
        'src/battle/battle.cpp': '#include "world/dungeon/dungeon.h"\n#include "common/program.h"\n',
        'src/shell/winmain.cpp': '#include "arena/arena.h"\n#include <cstdio>\n',
        'src/platform/desktop/gtk.cpp': '#include "platform/win/win.h"\n',
    }
    scratch = tempfile.mkdtemp(prefix='mv-layers-')
    try:
        for files in (allowed, planted):
            for rel, text in files.items():
                path = os.path.join(scratch, rel)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, 'w') as f:
                    f.write(text)
        faults = check(scratch)
        bad = [rel for rel in planted if not any(f.startswith(rel + ':') for f in faults)]
        wrong = [f for f in faults if not any(f.startswith(rel + ':') for rel in planted)]
        # The check run as a program fails too.
        run = subprocess.run([sys.executable, os.path.abspath(__file__), '--root', scratch],
                             capture_output=True, text=True)
    finally:
        shutil.rmtree(scratch)
    for rel in bad:
        print(f'self-test: the planted include of {rel} passed')
    for f in wrong:
        print(f'self-test: an allowed include failed: {f}')
    if run.returncode == 0:
        print('self-test: the check passed a tree with planted includes')
    if bad or wrong or run.returncode == 0:
        return 1
    print(f'self-test: {len(planted)} planted includes fail, {len(allowed)} allowed ones pass')
    return 0


def main(argv):
    if '--self-test' in argv:
        return self_test()
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
    if '--root' in argv:
        root = argv[argv.index('--root') + 1]
    faults = check(root)
    for f in faults:
        print(f)
    print(f'{len(faults)} includes against the layer order')
    return 1 if faults else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))

#!/usr/bin/env python3
"""check_layers_test.py: the layer checker on small trees, one per way an include can go wrong.

Usage: check_layers_test.py PATH_TO_check_layers.py
"""
import importlib.util
import os
import sys
import tempfile
import unittest

CHECKER = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(
    os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "check_layers.py")
spec = importlib.util.spec_from_file_location("check_layers", CHECKER)
check_layers = importlib.util.module_from_spec(spec)
spec.loader.exec_module(check_layers)

# (case, files {path under src: included names}, pieces every problem line must hold, in order)
CASES = [
    ("down and beside itself", {"scene/A.cpp": ["scene/A.h", "A.h", "graphics/B.h", "app/core/Diagnostics.h"],
                                "scene/A.h": [], "graphics/B.h": [], "app/core/Diagnostics.h": []}, []),
    ("a name the tree does not hold", {"graphics/B.cpp": ["lodepng.h", "B.h"], "graphics/B.h": []}, []),
    ("up", {"graphics/B.cpp": ["app/game/GameApplication.h"], "app/game/GameApplication.h": []},
     ["src/graphics/B.cpp:1: includes app/game/GameApplication.h: graphics (floor 4) reaches app/game (floor 6)"]),
    ("sideways on one floor", {"input/C.cpp": ["", "sound/D.h"], "sound/D.h": []},
     ["src/input/C.cpp:2: includes sound/D.h: input (floor 4) reaches sound (floor 4)"]),
    ("relative path into a subfolder", {"script_api/E.cpp": ["binding/F.h"], "script_api/binding/F.h": ["../E.h"],
                                        "script_api/E.h": []},
     ["src/script_api/binding/F.h:1: includes ../E.h: script_api/binding (floor 1) reaches script_api (floor 7)",
      "include circle: script_api -> script_api/binding -> script_api"]),
    ("a circle", {"graphics/B.cpp": ["scene/A.h"], "scene/A.h": ["graphics/B.h"], "graphics/B.h": []},
     ["src/graphics/B.cpp:1: includes scene/A.h: graphics (floor 4) reaches scene (floor 5)",
      "include circle: graphics -> scene -> graphics"]),
    ("a folder without a floor", {"physics/P.cpp": ["app/core/Diagnostics.h"], "app/core/Diagnostics.h": []},
     ["src/physics: folder has no floor"]),
]


class CheckLayers(unittest.TestCase):
    def test_cases(self):
        for name, files, expected in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                src = os.path.join(root, "src")
                for path, includes in files.items():
                    os.makedirs(os.path.dirname(os.path.join(src, path)), exist_ok=True)
                    with open(os.path.join(src, path), "w") as f:
                        f.write("".join(f'#include "{i}"\n' if i else "\n" for i in includes))
                problems = check_layers.check(src)
                self.assertEqual(len(problems), len(expected), problems)
                for problem, piece in zip(problems, expected):
                    self.assertIn(piece, problem)

    def test_exit_status(self):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "src", "sound"))
            with open(os.path.join(root, "src", "sound", "S.cpp"), "w") as f:
                f.write('#include "app/game/GameApplication.h"\n')
            os.makedirs(os.path.join(root, "src", "app", "game"))
            open(os.path.join(root, "src", "app", "game", "GameApplication.h"), "w").close()
            self.assertEqual(check_layers.main(["check_layers.py", os.path.join(root, "src")]), 1)
            os.remove(os.path.join(root, "src", "sound", "S.cpp"))
            self.assertEqual(check_layers.main(["check_layers.py", os.path.join(root, "src")]), 0)


if __name__ == "__main__":
    unittest.main()

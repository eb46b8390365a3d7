# The default skin beside the script.
import os
import shutil
import sys

game = sys.argv[1]
skin = os.path.join(sys.argv[2], "..", "..", "..", "games", "gui-gallery", "pellora", "skin.spr")
shutil.copy(skin, os.path.join(game, "pellora", "skin.spr"))

// The pilot's test world (the main scene with a test map) serves the bot's scene-reading tests too.
#include "pilot/pilot_world.cpp"

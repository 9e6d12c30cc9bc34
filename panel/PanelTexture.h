#pragma once
// The procedural background of the panel, one pixel word per panel pixel.

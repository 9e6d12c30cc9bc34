#include "panel/PanelPainter.h"

void PanelPainter::paint(HDC, int32_t appearance, const double*, double)
{
    ensureTexture(appearance);
}

void PanelPainter::ensureTexture(int32_t appearance)
{
    textureAppearance = appearance;
}

void PanelPainter::disposeTexture()
{
}

void PanelPainter::releasePixels()
{
    std::vector<uint32_t>().swap(texturePixels);
}

#pragma once
// The colours of the painter's own elements in each of the three appearances.
// Text colours lose their alpha: GDI draws text in red, green and blue only.

#include <cstdint>
#include <iterator>

constexpr int32_t kAppearanceOriginal = 0;
constexpr int32_t kAppearanceVintage = 1;
constexpr int32_t kAppearanceSilver = 2;
constexpr int32_t kAppearanceCount = 3;

struct AppearancePalette {
    uint32_t accent;           // knob pointer, fader index line
    uint32_t scale;            // dial scales, fader ticks, secondary texts
    uint32_t labelText;        // captions, the bypass switch's texts
    uint32_t plateTop;         // header plate gradient
    uint32_t plateBottom;
    uint32_t plateHighlight;   // header plate top edge
    uint32_t plateBrushing;    // fine lines across the header plate
    uint32_t title;            // title, subtitle, badge, version
    uint32_t titleShadow;      // the title's copy one pixel lower
    uint32_t captionShadow;    // the control captions' copy one pixel lower
    uint32_t windowUnderline;  // line under each readout window
    uint32_t readout;          // readout texts
    uint32_t footerTop;        // footer strip gradient
    uint32_t footerBottom;
    uint32_t footerText;       // credit line
};

// Indexed by appearance.
inline constexpr AppearancePalette kAppearancePalettes[] = {
    // ORIGINAL: dark slate, light lettering, amber pointers
    {
        .accent = 0xFFF3B24D, .scale = 0xFF86A0A7, .labelText = 0xFFCBD7D6,
        .plateTop = 0xFF1E2F36, .plateBottom = 0xFF111E26, .plateHighlight = 0x4BCCE0E4, .plateBrushing = 0x05000000,
        .title = 0xFFE1E8D5, .titleShadow = 0xFF090D0D, .captionShadow = 0xFF090D0D,
        .windowUnderline = 0xFF67715E, .readout = 0xFFB5D8C6,
        .footerTop = 0xFF161F1D, .footerBottom = 0xFF252F28, .footerText = 0xFFBEC19B,
    },
    // VINTAGE: olive face, cream plate, dark lettering
    {
        .accent = 0xFFEFDDA7, .scale = 0xFFADAB89, .labelText = 0xFFDCD2AA,
        .plateTop = 0xFFDCD1A9, .plateBottom = 0xFFA09873, .plateHighlight = 0xFFF4E7BB, .plateBrushing = 0x09000000,
        .title = 0xFF2A3525, .titleShadow = 0xFFFFFFFF, .captionShadow = 0xFF090D0D,
        .windowUnderline = 0xFF67715E, .readout = 0xFFD5D29A,
        .footerTop = 0xFF161F1D, .footerBottom = 0xFF252F28, .footerText = 0xFFBEC19B,
    },
    // SILVER: brushed light metal, dark lettering
    {
        .accent = 0xFF1F647D, .scale = 0xFF435A65, .labelText = 0xFF2B3E46,
        .plateTop = 0xFFD7E1E6, .plateBottom = 0xFFA9BBC6, .plateHighlight = 0x4BCCE0E4, .plateBrushing = 0x05000000,
        .title = 0xFF1D3441, .titleShadow = 0xFFFFFFFF, .captionShadow = 0xFFFFFFFF,
        .windowUnderline = 0xFFF9FDFD, .readout = 0xFFB5D8C6,
        .footerTop = 0xFFA3B7C2, .footerBottom = 0xFFC8D8DE, .footerText = 0xFF25414D,
    },
};
static_assert(std::size(kAppearancePalettes) == kAppearanceCount);

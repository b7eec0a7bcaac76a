// Where the help viewer opens: beside the main window where the screen has room, over it otherwise.
#pragma once

#include <algorithm>

struct ScreenRect
{
    int x;
    int y;
    int nWidth;
    int nHeight;
};

// The viewer's frame inside the work area: right of the owner if it fits there, else left of it;
// else, narrowed to the room, on the side with more room if that holds nMinWidth; else centred over
// it. A viewer larger than the work area is cut down to it.
inline ScreenRect PlaceBeside(const ScreenRect& owner, int nWidth, int nHeight, const ScreenRect& area,
                              int nMinWidth = 320)
{
    nWidth = std::max(1, std::min(nWidth, area.nWidth));
    nHeight = std::max(1, std::min(nHeight, area.nHeight));
    const int nMaxX = area.x + area.nWidth - nWidth;
    const int nMaxY = area.y + area.nHeight - nHeight;
    const int nTop = std::clamp(owner.y, area.y, nMaxY);
    const int nRoomRight = area.x + area.nWidth - (owner.x + owner.nWidth);
    const int nRoomLeft = owner.x - area.x;
    if (nRoomRight >= nWidth)
        return {std::max(owner.x + owner.nWidth, area.x), nTop, nWidth, nHeight};
    if (nRoomLeft >= nWidth)
        return {std::min(owner.x - nWidth, nMaxX), nTop, nWidth, nHeight};
    // A narrower page beside the window beats one that hides it.
    if (std::max(nRoomLeft, nRoomRight) >= nMinWidth)
    {
        if (nRoomRight >= nRoomLeft)
            return {owner.x + owner.nWidth, nTop, nRoomRight, nHeight};
        return {area.x, nTop, nRoomLeft, nHeight};
    }
    return {std::clamp(owner.x + (owner.nWidth - nWidth) / 2, area.x, nMaxX),
            std::clamp(owner.y + (owner.nHeight - nHeight) / 2, area.y, nMaxY), nWidth, nHeight};
}

/*
 * Checks each value before storing it. A font size must be above 0 and at most 2160, a pen width 1
 * to 32767, a scale nonzero and a paper side above 0. Any other value, NaN included since !(value
 * > 0) holds for it, throws PrintError and leaves the stored value as it was.
 */
#include "library/SurfaceState.h"

namespace olvaster {

SurfaceState::SurfaceState() {
    // Every surface built on this class starts with a 9-point font; family and style are whatever
    // a default QFont gives.
    font_.setPointSizeF(9);
}

void SurfaceState::SetFontSize(double value) {
    if (!(value > 0) || value > 2160) throw PrintError("无效的字体大小");
    font_.setPointSizeF(value);
}

void SurfaceState::SetDrawWidth(int value) {
    if (value < 1 || value > 32767) throw PrintError("无效的线宽");
    drawWidth_ = value;
}

void SurfaceState::SetScaleWidth(double value) {
    if (value == 0) throw PrintError("无效的比例");
    scaleWidth_ = value;
}

void SurfaceState::SetScaleHeight(double value) {
    if (value == 0) throw PrintError("无效的比例");
    scaleHeight_ = value;
}

void SurfaceState::SetPaperWidth(double value) {
    if (!(value > 0)) throw PrintError("无效的纸张宽度");
    paperWidth_ = value;
}

void SurfaceState::SetPaperHeight(double value) {
    if (!(value > 0)) throw PrintError("无效的纸张高度");
    paperHeight_ = value;
}

}  // namespace olvaster

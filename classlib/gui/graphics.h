#pragma once
// Rectangles and points of the class library: Right and Bottom lie just outside the area.
#include <QPointF>
#include <QRect>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

struct TPoint {
    int32_t X = 0;
    int32_t Y = 0;
};

struct TRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;

    int32_t Width() const { return Right - Left; }
    int32_t Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    QRect ToQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
    bool operator==(const TRect&) const = default;
};

inline TRect Rect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return TRect{left, top, right, bottom};
}

// The pixel a pointer position lies in. A scaled desktop gives positions in fractions of a
// pixel, and rounding would put a cell's last physical pixel into the next cell; down also left
// of and above the client (a captured pointer): -0.5 lies in pixel -1.
inline QPoint PixelAt(const QPointF& position) {
    const auto pixel = [](qreal v) {
        if (std::isnan(v)) return 0;
        return static_cast<int>(std::clamp<qreal>(std::floor(v), std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
    };
    return {pixel(position.x()), pixel(position.y())};
}
